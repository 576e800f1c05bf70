// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/registry.h"

#include "platform/autostart.h"
#include "platform/casefold.h"
#include "platform/hive.h"

#include <optional>

namespace platform {

namespace {

constexpr size_t kMaxKeyNameLength = 255; // code points per key name, as the original has it

// Backslash-separated names; leading, trailing and doubled separators name nothing.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const size_t slash = path.find('\\');
        if (slash != 0)
            names.push_back(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return names;
}

bool isRunKey(const std::vector<std::string_view>& names) {
    const std::vector<std::string_view> run = splitPath(RunKeyPath);
    if (names.size() != run.size())
        return false;
    for (size_t i = 0; i < run.size(); ++i) {
        if (foldName(names[i]) != foldName(run[i]))
            return false;
    }
    return true;
}

bool namesFit(const std::vector<std::string_view>& names) {
    for (std::string_view name : names) {
        if (codePointCount(name) > kMaxKeyNameLength)
            return false;
    }
    return true;
}

} // namespace

// An open key is either a key of the per-user hive or the logon-run folder.
struct RegKey::Impl {
    std::shared_ptr<hive::Hive> hive;
    hive::KeyRef key;
    std::optional<autostart::RunFolder> run;
};

RegKey::RegKey() = default;
RegKey::~RegKey() = default;
RegKey::RegKey(RegKey&&) noexcept = default;
RegKey& RegKey::operator=(RegKey&&) noexcept = default;
RegKey::RegKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {

// The Run key under HKEY_LOCAL_MACHINE; it is never made, so create answers as open does.
RegStatus openMachineKey(std::string_view path, bool create,
                         std::optional<autostart::RunFolder>& out) {
    if (!isRunKey(splitPath(path)))
        return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    std::string folder = autostartFolderPath();
    if (const RegStatus status = autostart::RunFolder::check(folder); status != ERROR_SUCCESS)
        return status;
    out.emplace(std::move(folder));
    return ERROR_SUCCESS;
}

RegStatus openRoot(RegRoot root, std::string_view path, bool create,
                   std::unique_ptr<RegKey::Impl>& out) {
    auto impl = std::make_unique<RegKey::Impl>();
    if (root == RegRoot::LocalMachine) {
        if (const RegStatus status = openMachineKey(path, create, impl->run);
            status != ERROR_SUCCESS)
            return status;
    } else {
        const std::vector<std::string_view> names = splitPath(path);
        if (create && !namesFit(names))
            return ERROR_INVALID_PARAMETER;
        if (const RegStatus status = hive::Hive::open(hiveFilePath(), impl->hive);
            status != ERROR_SUCCESS)
            return status;
        if (const RegStatus status = impl->hive->findKey({}, names, create, impl->key);
            status != ERROR_SUCCESS)
            return status;
    }
    out = std::move(impl);
    return ERROR_SUCCESS;
}

} // namespace

RegStatus RegKey::create(RegRoot root, std::string_view path, RegKey& out) {
    out.close();
    std::unique_ptr<Impl> impl;
    const RegStatus status = openRoot(root, path, true, impl);
    if (status == ERROR_SUCCESS)
        out = RegKey(std::move(impl));
    return status;
}

RegStatus RegKey::open(RegRoot root, std::string_view path, RegKey& out) {
    out.close();
    std::unique_ptr<Impl> impl;
    const RegStatus status = openRoot(root, path, false, impl);
    if (status == ERROR_SUCCESS)
        out = RegKey(std::move(impl));
    return status;
}

namespace {

RegStatus openBelow(const RegKey::Impl& from, std::string_view path, bool create,
                    std::unique_ptr<RegKey::Impl>& out) {
    const std::vector<std::string_view> names = splitPath(path);
    auto impl = std::make_unique<RegKey::Impl>();
    if (from.run) {
        // The Run key has no subkeys; an empty path is another handle to the key itself.
        if (!names.empty())
            return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        impl->run = from.run;
    } else {
        if (create && !namesFit(names))
            return ERROR_INVALID_PARAMETER;
        impl->hive = from.hive;
        if (const RegStatus status = from.hive->findKey(from.key, names, create, impl->key);
            status != ERROR_SUCCESS)
            return status;
    }
    out = std::move(impl);
    return ERROR_SUCCESS;
}

} // namespace

RegStatus RegKey::createSubKey(std::string_view path, RegKey& out) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    std::unique_ptr<Impl> impl;
    const RegStatus status = openBelow(*impl_, path, true, impl);
    out = status == ERROR_SUCCESS ? RegKey(std::move(impl)) : RegKey();
    return status;
}

RegStatus RegKey::openSubKey(std::string_view path, RegKey& out) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    std::unique_ptr<Impl> impl;
    const RegStatus status = openBelow(*impl_, path, false, impl);
    out = status == ERROR_SUCCESS ? RegKey(std::move(impl)) : RegKey();
    return status;
}

RegStatus RegKey::queryValue(std::string_view name, RegValue& out) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    return impl_->run ? impl_->run->queryValue(name, out)
                      : impl_->hive->queryValue(impl_->key.id, name, out);
}

RegStatus RegKey::setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data) {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    return impl_->run ? impl_->run->setValue(name, type, data)
                      : impl_->hive->setValue(impl_->key.id, name, type, data);
}

RegStatus RegKey::setString(std::string_view name, std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return setValue(name, REG_SZ, data);
}

RegStatus RegKey::enumValue(uint32_t index, RegValue& out) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    return impl_->run ? impl_->run->enumValue(index, out)
                      : impl_->hive->enumValue(impl_->key.id, index, out);
}

RegStatus RegKey::values(std::vector<RegValue>& out) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    return impl_->run ? impl_->run->values(out) : impl_->hive->values(impl_->key.id, out);
}

RegStatus RegKey::queryInfo(uint32_t* subKeyCount, uint32_t* valueCount) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    if (!impl_->run)
        return impl_->hive->counts(impl_->key.id, subKeyCount, valueCount);
    if (subKeyCount)
        *subKeyCount = 0;
    return impl_->run->count(valueCount);
}

RegStatus RegKey::enumKey(uint32_t index, std::string& name) const {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    return impl_->run ? ERROR_NO_MORE_ITEMS : impl_->hive->enumKey(impl_->key.id, index, name);
}

// An empty path deletes the handle's own key (never a root).
RegStatus RegKey::deleteSubKey(std::string_view path) {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    const std::vector<std::string_view> names = splitPath(path);
    if (impl_->run)
        return names.empty() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    hive::KeyRef target;
    if (const RegStatus status = impl_->hive->findKey(impl_->key, names, false, target);
        status != ERROR_SUCCESS)
        return status;
    const RegStatus status = impl_->hive->deleteKey(target.id);
    // Someone else deleted it between the look-up and the deletion.
    return status == ERROR_KEY_DELETED && !names.empty() ? ERROR_FILE_NOT_FOUND : status;
}

RegStatus RegKey::deleteValue(std::string_view name) {
    if (!impl_)
        return ERROR_INVALID_PARAMETER;
    return impl_->run ? impl_->run->deleteValue(name)
                      : impl_->hive->deleteValue(impl_->key.id, name);
}

bool RegKey::isOpen() const {
    return impl_ != nullptr;
}

std::string RegKey::fullName() const {
    if (!impl_)
        return {};
    if (impl_->run)
        return "HKEY_LOCAL_MACHINE\\" + std::string(RunKeyPath);
    const std::string& path = impl_->key.path;
    return path.empty() ? "HKEY_CURRENT_USER" : "HKEY_CURRENT_USER\\" + path;
}

void RegKey::close() {
    impl_.reset();
}

struct RegTransaction::State {
    std::shared_ptr<hive::Hive> hive;
};

RegTransaction::RegTransaction() = default;
RegTransaction::RegTransaction(RegTransaction&&) noexcept = default;

RegTransaction& RegTransaction::operator=(RegTransaction&& other) noexcept {
    if (this != &other) {
        rollback();
        state_ = std::move(other.state_);
    }
    return *this;
}

RegTransaction::~RegTransaction() {
    rollback();
}

RegStatus RegTransaction::begin(const RegKey& key, RegTransaction& out) {
    out.rollback();
    if (!key.impl_ || !key.impl_->hive)
        return ERROR_INVALID_PARAMETER;
    if (const RegStatus status = key.impl_->hive->beginBatch(); status != ERROR_SUCCESS)
        return status;
    out.state_ = std::make_unique<State>(State{key.impl_->hive});
    return ERROR_SUCCESS;
}

RegStatus RegTransaction::commit() {
    if (!state_)
        return ERROR_INVALID_PARAMETER;
    const std::unique_ptr<State> state = std::move(state_);
    return state->hive->endBatch(true);
}

void RegTransaction::rollback() {
    if (const std::unique_ptr<State> state = std::move(state_))
        state->hive->endBatch(false);
}

bool RegTransaction::isActive() const {
    return state_ != nullptr;
}

std::string describe(RegStatus status) {
    switch (status) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The registry key or value does not exist.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied: the registry key may not be opened or changed by this user.";
    case ERROR_INVALID_PARAMETER:
        return "A key or value name or a parameter is not valid.";
    case ERROR_NO_MORE_ITEMS:
        return "There are no more keys or values to list.";
    case ERROR_BADDB:
        return "The registry store is damaged or cannot be read; it was left untouched.";
    case ERROR_KEY_DELETED:
        return "The registry key has been deleted and can no longer be used.";
    case ERROR_CANTWRITE:
        return "The registry store could not be written.";
    }
    return "Registry error " + std::to_string(static_cast<long>(status)) + ".";
}

} // namespace platform
