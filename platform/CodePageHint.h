#pragma once

#include <QLabel>
#include <QStringList>

class CodePage;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A line under a text box whose text goes to other copies in the wire's code
// page. While the user types it names the characters that code page cannot
// carry, which the others would see as "?"; it is empty while all can travel.
// Its line is kept free either way, so the dialog does not jump.
class CodePageHint : public QLabel
{
public:
    CodePageHint(const CodePage &page, QWidget *parent);

    // A hint named name that watches box, for the caller's layout.
    template<typename Box>
    static CodePageHint *For(const CodePage &page, Box *box, const QString &name)
    {
        auto *hint = new CodePageHint(page, nullptr);
        hint->setObjectName(name);
        hint->watch(box);
        return hint;
    }

    void watch(QLineEdit *box);
    void watch(QComboBox *box); // an editable one
    void watch(QPlainTextEdit *box);

    // Shows what text would lose; the watched boxes call it on every change.
    void check(const QString &text);
    // For the names of files to send, which our copies receive whole: shows
    // how the first name that needs "&#N;" references looks to a peer that
    // does not read them. Hidden when every name fits the code page.
    void checkFileNames(const QStringList &names);
    // That line for names ("" when every name fits).
    static QString FileNameNotice(const CodePage &page, const QStringList &names);

    // Whether the watched text goes to other copies at all: where it stays on
    // this machine (and is kept whole) there is nothing to warn of, and the
    // hint stays hidden whatever is typed.
    void setTravels(bool travels);

private:
    const CodePage &mPage;
    bool mTravels = true;
};
