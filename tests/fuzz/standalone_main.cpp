// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Runs a fuzz target once on every file in the directories (or files) given, without libFuzzer.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// False for a file that cannot be read: a wrong path must not pass as an input.
static bool runOne(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray input = file.readAll();
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
    return true;
}

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    bool unread = false;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (path.startsWith(QLatin1Char('-')))
            continue; // a libFuzzer option
        if (QFileInfo(path).isDir()) {
            const auto files = QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QString &name : files) {
                if (runOne(QDir(path).filePath(name)))
                    ++inputs;
                else
                    unread = true;
            }
        } else if (runOne(path)) {
            ++inputs;
        } else {
            unread = true;
        }
    }
    std::printf("%d inputs ran without a fault\n", inputs);
    return inputs > 0 && !unread ? 0 : 1;
}
