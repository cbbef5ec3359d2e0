#pragma once

#include <QString>

// A chat message is at most 16384 characters when a copy sends it. Its rich
// text is longer (every paragraph and every character outside Windows-1252
// has its escape), so the pieces of one message are collected up to what the
// longest message a copy sends can take, and what is shown is cut to the
// characters such a message can have.
namespace ChatMessageCap {

inline constexpr int kMaxCharacters = 16384;
// Rich text of the longest message: at most 16 characters for each character
// of text (a paragraph's "\pard\li200" and "\par"), and room for the header.
inline constexpr qsizetype kMaxRichText = qsizetype(kMaxCharacters) * 16 + 8192;

// Cuts the message's rich text to its first kMaxCharacters characters; true
// when it had more.
bool Cut(QString &richText);

} // namespace ChatMessageCap
