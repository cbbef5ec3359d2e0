#pragma once

#include <QStringList>

#include <functional>

class QEvent;
class RichTextBox;

// A drag over, or a drop on, a box of a conversation window: dropped files
// go to sendFiles (their full paths), dropped text joins the end of the edit
// box, wherever it was dropped. True when the event was a drag event and was
// taken; with act false a drop is taken and nothing done.
bool HandleBoxDrop(QEvent *event, RichTextBox &editBox,
                   const std::function<void(const QStringList &)> &sendFiles, bool act = true);
