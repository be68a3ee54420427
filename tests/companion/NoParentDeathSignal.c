// Preloaded into the companion by its program suite: drops the parent-death signal the program
// asks for, so that only its own look for its starter can tell it that the starter has gone.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/prctl.h>

int prctl(int option, ...)
{
    va_list args;
    va_start(args, option);
    const unsigned long a2 = va_arg(args, unsigned long);
    const unsigned long a3 = va_arg(args, unsigned long);
    const unsigned long a4 = va_arg(args, unsigned long);
    const unsigned long a5 = va_arg(args, unsigned long);
    va_end(args);
    if (option == PR_SET_PDEATHSIG)
        return 0;
    int (*real)(int, ...) = (int (*)(int, ...))dlsym(RTLD_NEXT, "prctl");
    return real ? real(option, a2, a3, a4, a5) : -1;
}
