// A module without a version block.
extern "C" __attribute__((visibility("default"))) int W32PlainAnswer() {
    return 42;
}
