#pragma once

#include "platform/richtext/RichTextBox.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The emoticon picker: a borderless pop-up with a grid of the emoticon pictures.
// A click puts the emoticon's code, as plain text, in place of the selection of the
// box that opened the picker, and closes it. It also turns codes into pictures for
// every conversation window (ReplaceRTFPictures).
class frmEmotion : public QWidget
{
    Q_OBJECT

public:
    explicit frmEmotion(QWidget *parent = nullptr);

    // Shows the picker where the caller has placed it, for the given box.
    void ShowEmotion(RichTextBox *lshowrtf);
    void HideEmotion();
    // The emoticon tool of a tool bar: hides the picker when it shows, else
    // shows it for target with its left edge dx pixels right of the tool and
    // its bottom edge on the bar's top.
    void ToggleAbove(QWidget *tool, QWidget *bar, RichTextBox *target, int dx = 0);
    void ReplaceRTFPictures(RichTextBox &rtfReplace);

    // The box a click inserts into; null while the picker is hidden.
    RichTextBox *target() const { return mTarget; }

signals:
    void emoticonPicked(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void EnsureBuilt();
    void BuildEmotionGrid();
    void imgsmile_MouseMove(QLabel *cell);
    void imgsmile_Click(QLabel *cell);

    QList<QPixmap> imlSmile;
    QPushButton *cmdEmboss = nullptr;
    QWidget *pctSmileviewer = nullptr;
    QLabel *imgback = nullptr;
    QList<QLabel *> imgsmile;
    QFrame *shFly = nullptr;
    QLineEdit *txtfocustemp = nullptr;
    QPointer<RichTextBox> mTarget;
};
