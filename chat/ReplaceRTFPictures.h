#pragma once

class QTextDocument;

// Turns every emoticon code in the document's text into the emoticon's picture,
// in the emoticon table's order and without regard to case. A picture keeps the
// format of the code it replaces and remembers the code, so copying it as text
// gives the code back. Works on the document alone: the clipboard is not touched.
// Each search goes on behind the last picture, so the work always ends, even on a
// document that a box keeps read-only. Returns the number of pictures put in.
int ReplaceRTFPictures(QTextDocument &rtfReplace);
// The same from document position from on: what was added behind a part
// already replaced; up to position to (the end when -1), where a paragraph
// begins, when the paragraphs behind it are not whole yet.
int ReplaceRTFPictures(QTextDocument &rtfReplace, int from, int to = -1);
