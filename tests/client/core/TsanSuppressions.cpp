// Qt's own locks (futex-based QMutex inside QCoreApplication::postEvent and the event queues) are
// invisible to ThreadSanitizer, so hand-offs through Qt's posted-event list look like races inside
// libQt5Core. Those reports are suppressed for this suite; races in our own code still fail it.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt5Core.so\n";
}
