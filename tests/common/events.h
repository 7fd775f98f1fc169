#pragma once
// Waiting in widget tests for something that arrives as an event (a launcher's answer, a
// reply from another thread): the event loop runs until the condition holds, with no time
// bound of its own (CTest's timeout ends a test that never gets there).
#include <QCoreApplication>
#include <QEventLoop>

namespace quenlor::test {

template <class Condition> void runEventsUntil(Condition cond) {
    while (!cond()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace quenlor::test
