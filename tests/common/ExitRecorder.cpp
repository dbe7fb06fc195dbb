/*
 * Installs a recording exit handler and later restores what that call returned.
 */
#include "ExitRecorder.h"

ExitRecorder::ExitRecorder()
    : m_previous(setProcessExitHandler([this](int code) { m_codes.append(code); }))
{
}

ExitRecorder::~ExitRecorder()
{
    setProcessExitHandler(m_previous);
}
