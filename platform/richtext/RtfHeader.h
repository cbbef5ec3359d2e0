#pragma once

#include "platform/richtext/RtfTables.h"

#include <QByteArrayView>

// The font and colour tables of an RTF document, read from the document's opening
// bytes alone: the scan stops where the paragraphs begin, so a document of any
// length costs what its tables cost.
struct RtfHeader
{
    enum class Status {
        Found,    // the tables (or their absence) are known
        NeedMore, // the bytes given end inside the header
        NotRtf,
    };

    Status status = Status::NotRtf;
    RtfTables tables;
    // How many entries of tables the document holds; anything past them is new.
    qsizetype fontCount = 0;
    qsizetype colorCount = 0;
    // Where a new font entry goes: after the last whole entry of {\fonttbl, or where a
    // whole table goes when the document has none. Likewise for colours.
    qsizetype fontsAt = -1;
    qsizetype colorsAt = -1;
    bool hasFontTable = false;
    bool hasColorTable = false;
    // Where the scan stopped: every insertion point lies at or before it.
    qsizetype end = 0;

    // head: the document's first bytes; whole: head is the entire document.
    static RtfHeader scan(QByteArrayView head, bool whole);
};
