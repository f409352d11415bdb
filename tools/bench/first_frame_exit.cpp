// first_frame_exit: preloaded into a native start-up (LD_PRELOAD), it ends the
// program right after its first buffer swap, so that a counter that runs to
// the program's end (callgrind, getrusage) covers the launch to the first
// frame and nothing after it. At that moment it prints the process's minor
// page faults and CPU time to stderr. FIRST_FRAME_LINGER=SECONDS waits that
// long before the end, so that threads still at work (Mesa writing its shader
// cache) finish; the counts printed are taken before the wait.
#include <GL/glx.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double milliseconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    const Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    realSwap(display, drawable);
    glXWaitGL();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "first frame: minor faults %ld, cpu %.1f ms\n", usage.ru_minflt,
                 milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime));
    if (const char* linger = std::getenv("FIRST_FRAME_LINGER"))
        sleep(static_cast<unsigned>(std::atoi(linger)));
    _exit(0);
}
