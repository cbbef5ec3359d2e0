#pragma once

#include "core/InstantMessageWindow.h"

#include "support/FakeWindowFactory.h"

#include <QWidget>

// An instant-message window that remembers whether it was asked for files.
class FakeInstantMessage : public QWidget, public InstantMessageWindow
{
public:
    QWidget *widget() override { return this; }
    void startFileTransfer() override { withFiles = true; }
    void focusInput() override {}
    bool withFiles = false;
};

// The conversation windows of a main-window test, with the history viewer
// counted.
class Windows : public FakeWindowFactory
{
public:
    using FakeWindowFactory::FakeWindowFactory;
    ~Windows() override { qDeleteAll(messages); }
    InstantMessageWindow *CreateInstantMessageWindow() override
    {
        messages << new FakeInstantMessage;
        return messages.last();
    }
    void ShowHistory() override { ++histories; }
    QList<FakeInstantMessage *> messages;
    int histories = 0;
};
