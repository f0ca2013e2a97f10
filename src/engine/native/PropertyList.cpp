#include "engine/native/PropertyList.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>
#include <plist/plist.h>

namespace engine {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kPlistEpoch = 978307200;

std::string Base64(const char* data, std::uint64_t n) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::uint64_t i = 0; i < n; i += 3) {
        std::uint32_t chunk = static_cast<std::uint8_t>(data[i]) << 16;
        if (i + 1 < n) chunk |= static_cast<std::uint8_t>(data[i + 1]) << 8;
        if (i + 2 < n) chunk |= static_cast<std::uint8_t>(data[i + 2]);
        out += kDigits[(chunk >> 18) & 63];
        out += kDigits[(chunk >> 12) & 63];
        out += i + 1 < n ? kDigits[(chunk >> 6) & 63] : '=';
        out += i + 2 < n ? kDigits[chunk & 63] : '=';
    }
    return out;
}

std::string RealText(double v) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

nlohmann::ordered_json ToJson(plist_t node);

std::string Text(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            std::string out = s != nullptr ? s : "";
            std::free(s);
            return out;
        }
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b != 0 ? "true" : "false";
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Negative integers come back as their two's-complement bits.
            return std::to_string(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return RealText(d);
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            std::time_t t = static_cast<std::time_t>(kPlistEpoch + sec);
            std::tm utc{};
            gmtime_r(&t, &utc);
            char buffer[32];
            std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
            return buffer;
        }
        case PLIST_DATA: {
            char* data = nullptr;
            std::uint64_t n = 0;
            plist_get_data_val(node, &data, &n);
            std::string out = Base64(data, n);
            std::free(data);
            return out;
        }
        case PLIST_ARRAY:
        // Nested text need not be UTF-8: such bytes print as U+FFFD rather than failing the read.
        case PLIST_DICT: return ToJson(node).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        default: return {};
    }
}

nlohmann::ordered_json ToJson(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_ARRAY: {
            auto out = nlohmann::ordered_json::array();
            for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) out.push_back(ToJson(plist_array_get_item(node, i)));
            return out;
        }
        case PLIST_DICT: {
            auto out = nlohmann::ordered_json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (key == nullptr) break;
                out[key] = ToJson(value);
                std::free(key);
            }
            std::free(it);
            return out;
        }
        case PLIST_BOOLEAN: return Text(node) == "true";
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return static_cast<std::int64_t>(u);
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return d;
        }
        default: return Text(node);
    }
}

// Whether any key or string holds a NUL byte. The XML writer copies text by its stored length,
// so a NUL shows up in the written document (nothing else writes one there).
bool HoldsNul(plist_t root) {
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (xml == nullptr) return true;
    const bool found = std::memchr(xml, '\0', length) != nullptr;
    std::free(xml);
    return found;
}

}  // namespace

std::optional<PropertyList::Values> PropertyList::ReadDictionary(std::string_view bytes, std::string& error) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = "the property list is empty or too large";
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (root == nullptr) {
        error = "not a property list (neither XML nor binary)";
        return std::nullopt;
    }
    if (plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        error = "the property list's root is not a dictionary";
        return std::nullopt;
    }
    if (HoldsNul(root)) {
        // libplist asserts (ends the process) when it hands out a key or string with a NUL in it.
        plist_free(root);
        error = "the property list has a key or string with a NUL character in it";
        return std::nullopt;
    }
    Values values;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, it, &key, &value);
        if (key == nullptr) break;
        values.insert_or_assign(key, Text(value));
        std::free(key);
    }
    std::free(it);
    plist_free(root);
    return values;
}

}  // namespace engine
