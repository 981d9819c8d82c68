/*
 * Asks the C library about standard error's descriptor, with the call chosen per platform at
 * compile time.
 */
#include "desktop/Terminal.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <cstdio>
#include <io.h>
#endif

bool StandardErrorIsTerminal()
{
#if defined(Q_OS_UNIX)
    return isatty(STDERR_FILENO) == 1;
#elif defined(Q_OS_WIN)
    return _isatty(_fileno(stderr)) != 0;
#else
    return false;
#endif
}
