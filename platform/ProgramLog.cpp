#include "ProgramLog.h"

Q_LOGGING_CATEGORY(programLog, "default")

void applyMessageRules(bool fileLog)
{
    // Rules set here rank below the environment's, so a user or a test that
    // asks for debug messages on the terminal still gets them.
    QLoggingCategory::setFilterRules(fileLog ? QString()
                                             : QStringLiteral("*.debug=false\n*.info=false"));
}
