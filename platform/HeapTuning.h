#pragma once

// The allocator's settings for this process, made once at its start before
// any thread runs.
namespace HeapTuning {

// Keeps the memory a message was handled in for the next one. A rich-text
// message of a few thousand characters builds and frees a few hundred
// kilobytes; with the C library's own settings the top of the heap goes back
// to the system after each message and larger blocks are mapped afresh, so
// every message pays page faults for memory it had a moment ago (a fifth of
// reading one). Up to a few megabytes stay with the program instead.
void KeepWorkingMemory();

// Hands every whole free page of the heap back to the system, wherever it
// lies; the working memory above stays for the next message only up to its
// threshold. For the moment after a large amount was freed at once.
void GiveBackFreeMemory();

// Hands the free memory at the top of the calling thread's own heap back to
// the system. Threads other than the main one allocate, as a rule, from heaps
// of their own, whose tops GiveBackFreeMemory leaves alone and which the C
// library hands back only past the threshold above. A thread that took in a
// burst calls this once the burst is over. The threshold is lowered for the
// moment it takes, for the whole process, and set again as
// KeepWorkingMemory sets it.
void GiveBackThreadFreeMemory();

} // namespace HeapTuning
