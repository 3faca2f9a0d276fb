// Test entry. The process's one end is made first, as the program's main makes it: in an
// executable that links the whole program it gets the program's own list
// (TOLVEX_TEST_PROGRAM), elsewhere the step of what any test may leave running, the backups
// handed on. Then one application object for the whole executable: a QCoreApplication for a
// logic subsystem's tests, so a logic test can never lean on a widget (its executable does
// not even link Qt Widgets), a QApplication, offscreen, for the others (TOLVEX_TEST_WIDGETS).
// TOLVEX_END_BOUND_MS gives the end a shorter bound, for the tests of the end itself.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/program_end.h"
#ifdef TOLVEX_TEST_PROGRAM
#include "assembly/program_assembly_frame.h"
#else
#include "workbook/workbook_backups.h"
#endif
#ifdef TOLVEX_TEST_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char** argv) {
    const int bound_ms = qEnvironmentVariableIntValue("TOLVEX_END_BOUND_MS");
    ProgramEnd end(bound_ms > 0 ? ProgramEnd::Clock::duration(std::chrono::milliseconds(bound_ms)) : ProgramEnd::kBound);
#ifdef TOLVEX_TEST_PROGRAM
    add_program_end_steps(end);
#else
    end.add(QStringLiteral("the backups still to be made, waited for, and the backup worker joined"), workbook_backups::wait_at_end);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // as main runs it, with the tests' status: an end that lets a thread go ends the process
    // with that status, a failure's included
    end.run(status);
    return status;
}
