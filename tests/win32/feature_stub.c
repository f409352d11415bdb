/* A stand-in for KERNEL32's IsProcessorFeaturePresent, loaded by the tests in
 * its place: it answers what the test set, so both of Windows's answers reach
 * the shell's question on any machine. It answers so only for the question
 * the shell is meant to ask, whether the system saves the SSE registers and
 * the processor has SSE2; any other feature is no, as on a processor that
 * lacks it. Each feature asked is recorded, so a test sees which one it was. */

/* PF_XMMI64_INSTRUCTIONS_AVAILABLE, as winnt.h numbers it; the header itself
 * would declare this file's function as KERNEL32's import. */
#define SSE2_SAVED 10ul

static int answer;
static unsigned long asked[16];
static int askedCount;

__declspec(dllexport) void __stdcall setFeatureAnswer(int present)
{
    answer = present;
    askedCount = 0;
}

/* How many features were asked since the answer was set; the first ones go to
 * into[0..max). */
__declspec(dllexport) int __stdcall featuresAsked(unsigned long* into, int max)
{
    for (int i = 0; i < askedCount && i < max && i < (int)(sizeof asked / sizeof asked[0]); ++i)
        into[i] = asked[i];
    return askedCount;
}

__declspec(dllexport) int __stdcall IsProcessorFeaturePresent(unsigned long feature)
{
    if (askedCount < (int)(sizeof asked / sizeof asked[0]))
        asked[askedCount] = feature;
    ++askedCount;
    return feature == SSE2_SAVED ? answer : 0;
}
