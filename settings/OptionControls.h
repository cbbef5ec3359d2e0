#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The data behind the controls of the options form. The options dialog shows
// and edits these; every other part of the program reads them as the live
// settings. A control's Tag holds its committed value: the one last loaded or
// applied, which Cancel puts back.

struct TextBox
{
    QString Text;
    QString Tag;
};

// Value 1 is ticked, 0 is not.
struct CheckBox
{
    int Value = 0;
    QString Tag;
};

struct OptionButton
{
    bool Value = false;
    bool Enabled = true;
};

// List holds the entries, ItemData a number per entry, ListIndex the selected
// entry (-1: none) and Text what the box shows: the selected entry, or what the
// user typed into an editable box.
struct ComboBox
{
    QStringList List;
    QList<int> ItemData;
    int ListIndex = -1;
    QString Text;
    QString Tag;
};

// A page of the dialog: its Tag is "1" while the page holds changes not yet
// applied, "" otherwise.
struct Frame
{
    QString Tag;
};

struct CommandButton
{
    QString Caption;
    QString Tag;
    bool Enabled = true;
};

struct Label
{
    QString Tag;
};
