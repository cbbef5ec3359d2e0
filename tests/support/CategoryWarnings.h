#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

// The warnings one logging category writes while this object lives, for a
// test that a layer says what it refused, dropped or failed to write. One
// lives at a time, on the test's thread.
class CategoryWarnings
{
public:
    explicit CategoryWarnings(const char *category)
        : mCategory(category)
    {
        sCurrent = this;
        mPrevious = qInstallMessageHandler(&collect);
    }
    ~CategoryWarnings()
    {
        qInstallMessageHandler(mPrevious);
        sCurrent = nullptr;
    }
    CategoryWarnings(const CategoryWarnings &) = delete;
    CategoryWarnings &operator=(const CategoryWarnings &) = delete;

    const QStringList &lines() const { return mLines; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        CategoryWarnings *self = sCurrent;
        if (self && type == QtWarningMsg && context.category &&
            std::strcmp(context.category, self->mCategory) == 0)
            self->mLines.append(text);
        else if (self && self->mPrevious)
            self->mPrevious(type, context, text);
    }

    static inline CategoryWarnings *sCurrent = nullptr;
    const char *mCategory;
    QStringList mLines;
    QtMessageHandler mPrevious = nullptr;
};
