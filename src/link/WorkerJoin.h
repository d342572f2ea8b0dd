#pragma once

class TModem;
class TOutArray;

// Main thread: ends a session's worker. Asks it to stop unless a stop (with
// or without the reboot) is already under way, then waits for its end while
// serving the queue and its run-on-main calls, so a worker blocked on either
// still finishes. The queue is drained at the end. The caller frees the
// worker afterwards, later rather than at once when a page may be waiting
// for this same thread further up the stack.
void JoinWorker(TModem &worker, TOutArray &queue);
