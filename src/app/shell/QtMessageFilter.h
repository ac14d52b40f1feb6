#pragma once

// Installs the program's handler of Qt's own messages in front of the one
// installed before: real errors (critical and fatal messages, and warnings
// not known as harmless) go on as before; debug and info messages (unless
// QT_LOGGING_RULES asks for logging) and the few warnings known to say
// nothing wrong about a run are dropped, so a successful automatic backup
// writes nothing that a scheduler would mail.
void InstallQtMessageFilter();
