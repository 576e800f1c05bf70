// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/windowmodule.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

// The folder of the running program, as the kernel knows it.
std::string programFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace

std::string windowModulePath(const std::string& programFolder, const std::string& installedFolder) {
    const fs::path beside = fs::path(programFolder) / WindowModuleName;
    std::error_code error;
    if (fs::is_regular_file(beside, error))
        return beside.string();
    return (fs::path(programFolder) / installedFolder / WindowModuleName)
        .lexically_normal()
        .string();
}

void WindowModule::Closer::operator()(void* handle) const {
    ::dlclose(handle);
}

WindowModule::WindowModule() {
    const std::string folder = programFolder();
    if (folder.empty()) {
        error_ = "the window module cannot be found: /proc/self/exe cannot be read";
        return;
    }
    const std::string path = windowModulePath(folder, ZIRUDA_WINDOW_MODULE_FOLDER);
    // Kept mapped once closed: the toolkit holds on to what the module's libraries registered
    // with it (meta types, plugins, global objects) until the process ends, and a leak check
    // at exit must still be able to name their code.
    handle_.reset(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = "the window module cannot be loaded: " + std::string(reason ? reason : path);
        return;
    }
    entry_ = reinterpret_cast<WindowMain>(::dlsym(handle_.get(), WindowMainSymbol));
    if (!entry_)
        error_ = "the window module " + path + " has no entry point " + WindowMainSymbol;
}

} // namespace app
