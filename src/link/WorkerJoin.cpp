/*
 * The stop request, the thread join that serves the queue, and the final drain run in that order.
 */
#include "WorkerJoin.h"

#include "Modem.h"
#include "OutArray.h"

void JoinWorker(TModem &worker, TOutArray &queue)
{
    if (!worker.stopRequested())
        worker.Stop();
    queue.joinThread(&worker);
    queue.DrainQueue();
}
