// Qt and libusb are not built with ThreadSanitizer, so it cannot see their inner locking and
// reports races inside them (the Qt Test watchdog thread among them). Races in our own code
// are still reported; TSAN_OPTIONS from the environment add to these defaults.

extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
