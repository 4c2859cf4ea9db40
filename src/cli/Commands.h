/*
 * Declares the command-line entry point and one runner per command. Each runner takes the Session
 * and the parsed Invocation and returns an ExitCode, so run can dispatch through a single
 * function-pointer type.
 */
#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/Arguments.h"
#include "cli/Session.h"

namespace glintra::cli {

// Runs the command line (the words after the program's name) and returns the exit status.
int run(const QStringList& words, QTextStream& out, QTextStream& err);

ExitCode runDiscover(Session& session, const Invocation& invocation);
ExitCode runPatch(Session& session, const Invocation& invocation);
ExitCode runShow(Session& session, const Invocation& invocation);
ExitCode runIdentify(Session& session, const Invocation& invocation);
ExitCode runTest(Session& session, const Invocation& invocation);
ExitCode runFirmware(Session& session, const Invocation& invocation);
ExitCode runSet(Session& session, const Invocation& invocation);
ExitCode runBackup(Session& session, const Invocation& invocation);
ExitCode runRestore(Session& session, const Invocation& invocation);
ExitCode runXLights(Session& session, const Invocation& invocation);
ExitCode runXLightsPorts(Session& session, const Invocation& invocation);
ExitCode runLight(Session& session, const Invocation& invocation);
ExitCode runListen(Session& session, const Invocation& invocation);
ExitCode runWatch(Session& session, const Invocation& invocation);

}  // namespace glintra::cli
