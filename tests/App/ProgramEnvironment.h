#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The environment a test starts the program in: offscreen, its settings and
// data folders under root, and its runtime folder there too unless left out.
// A signal may end the program while a library the demuxer loads is still
// making its state: what that library holds is not ours.
inline QProcessEnvironment ProgramEnvironment(const QString& root, bool withRuntimeFolder = true)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (withRuntimeFolder)
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    else
        env.remove("XDG_RUNTIME_DIR");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    const QString suppressions = root + "/leaks.supp";
    QFile file(suppressions);
    if (file.open(QIODevice::WriteOnly))
        file.write("leak:libsrt-gnutls.so\n");
    env.insert("LSAN_OPTIONS", "suppressions=" + suppressions);
    return env;
}
