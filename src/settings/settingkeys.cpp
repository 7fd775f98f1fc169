#include "settings/settingkeys.h"

namespace quenlor::settings {

const std::vector<KeyInfo>& keyTable() {
    static const std::vector<KeyInfo> keys = {};
    return keys;
}

Options parseOptions(const std::map<std::string, std::string>&) { return Options{}; }

std::vector<std::pair<std::string, std::string>> closeWrites(const Options&) { return {}; }

std::vector<std::pair<std::string, std::string>> dialogWrites(const Options&) { return {}; }

Options initSetup() { return Options{}; }
bool saveAtClose(const Options&) { return true; }

} // namespace quenlor::settings
