// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The systemd user units as "cmake --install" writes them: the program's installed path filled
// in, nothing enabled, and a unit file that systemd itself accepts.

#include "tests/support/hermetic.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output; // standard output and error together
};

Outcome run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.output = "did not run to its end";
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll().toStdString();
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class SystemdUnitsTest : public testsupport::HermeticTest {
protected:
    // A prefix with a space and a percent sign, which the units must quote and escape.
    std::string prefix() const { return root() + "/pre fix%1"; }
    std::string unitDir() const { return prefix() + "/" + ZIRUDA_UNITDIR; }
    std::string service() const { return unitDir() + "/ziruda-clean.service"; }
    std::string timer() const { return unitDir() + "/ziruda-clean.timer"; }

    void install() {
        const Outcome installed =
            run(QStringLiteral(ZIRUDA_CMAKE),
                {"--install", ZIRUDA_BUILD_DIR, "--prefix", QString::fromStdString(prefix()),
                 "--component", "systemd-units"});
        ASSERT_EQ(installed.status, 0) << installed.output;
    }
};

TEST_F(SystemdUnitsTest, InstallFillsInTheProgramsPathAndEnablesNothing) {
    install();
    const std::vector<std::string> serviceLines = lines(testsupport::readFile(service()));
    const std::string program = prefix() + "/" + ZIRUDA_BINDIR + "/ziruda";
    std::string escaped;
    for (const char c : program)
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
    auto has = [](const std::vector<std::string>& in, const std::string& line) {
        return std::find(in.begin(), in.end(), line) != in.end();
    };
    EXPECT_TRUE(has(serviceLines, "ExecStart=\"" + escaped + "\" -E")) << escaped;
    EXPECT_TRUE(has(serviceLines, "Type=oneshot"));
    // A run stopped by the service manager's SIGTERM ends with 143: a stop, not a failure.
    EXPECT_TRUE(has(serviceLines, "SuccessExitStatus=130 143"));
    const std::vector<std::string> timerLines = lines(testsupport::readFile(timer()));
    EXPECT_TRUE(has(timerLines, "OnCalendar=daily"));
    EXPECT_TRUE(has(timerLines, "Persistent=true"));

    // Only the two files: no ".wants" link that would enable the timer.
    std::vector<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(prefix()))
        if (!entry.is_directory())
            installed.push_back(entry.path().string());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, (std::vector<std::string>{service(), timer()}));
}

TEST_F(SystemdUnitsTest, SystemdAcceptsTheUnits) {
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed: the units were not verified";
    install();
    // "verify" checks that ExecStart names an executable: the program as installed.
    const std::string bin = prefix() + "/" + ZIRUDA_BINDIR;
    testsupport::makeDirs(bin);
    fs::create_symlink(ZIRUDA_BINARY, bin + "/ziruda");
    // A user's service manager needs a runtime folder; the test gives it its own.
    const std::string runtime = root() + "/run";
    testsupport::makeDirs(runtime);
    ::chmod(runtime.c_str(), 0700);
    env().set("XDG_RUNTIME_DIR", runtime);

    const Outcome verified = run(analyze, {"verify", "--user", QString::fromStdString(service()),
                                           QString::fromStdString(timer())});
    EXPECT_EQ(verified.status, 0) << verified.output;
    // A setting systemd cannot parse is only a warning to it ("ignoring"), but a fault here.
    for (const std::string& line : lines(verified.output))
        EXPECT_EQ(line.find("ziruda-clean"), std::string::npos) << line;
}

} // namespace
