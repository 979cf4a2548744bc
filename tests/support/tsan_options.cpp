// ThreadSanitizer's settings for the test programs of the ThreadSanitizer build. An
// allocation that cannot be had returns nothing, as it does without the sanitizer (the
// image tests ask for more memory than there is on purpose); a lock-order report shows
// where both locks were taken.

extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1 second_deadlock_stack=1";
}
