#include "RadioEnrolment.h"

// Placeholder until the search dialog lands: the buttons of the device pages
// already call these.
namespace RadioEnrolment {

void attach(TDevVelmar *) {}
void add(TDevVelmar &, QWidget *, const Request &) {}
void remove(TDevVelmar &, QWidget *, const Request &) {}

} // namespace RadioEnrolment
