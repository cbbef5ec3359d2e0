#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

// Ctrl+Shift+letter keys taken from the whole desktop, whichever program has
// the focus. Only the letters handed in are taken, so other programs keep the
// rest of their Ctrl+Shift keys.
class GlobalKeyGrab : public QObject
{
    Q_OBJECT
public:
    // Takes exactly these letters (A to Z) from now on; others are given back.
    virtual void setLetters(const QStringList &letters) = 0;

signals:
    void letterPressed(const QString &letter);
};

// The desktop's key grab where it offers one (an X11 display); null elsewhere,
// where the keys reach the program only through its own windows.
std::unique_ptr<GlobalKeyGrab> makeGlobalKeyGrab();
