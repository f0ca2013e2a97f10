/*
 * Turns the logger's JSON settings into typed fields and answers the logger's queries from those
 * fields. Read parses into local copies through the helpers below, which return false and put the
 * first problem into `error`; the members are assigned only once the whole node has parsed.
 * Validate works on the members themselves, bringing an old output name up to date and listing
 * unknown ones. Categories joins the three category sources into a cache guarded by cacheMutex_,
 * so a change to those sources has to be followed by ForgetCategories, as it is in Read.
 */
#include "logging/LoggerConfiguratorConfigNode.h"

#include <initializer_list>
#include <limits>

#include "logging/BuildKind.h"

namespace Talvik::FilteredLoggerConfigurator {
namespace {

using FilteredLogger::Severity;
using FilteredLogger::Config::CategoryConfig;
using nlohmann::json;

// Reading helpers: each names the offending key in `error` ("customCategories[2].category: ...").
bool ExpectObject(const json& v, const std::string& path, std::initializer_list<const char*> keys, std::string& error) {
    if (!v.is_object()) {
        error = path + ": expected an object";  // an empty path means the node itself
        return false;
    }
    // A key outside the list fails the read, so a misspelt setting is reported instead of silently
    // staying at its default. A setting added to a reader must be added to its key list too, or
    // files that use it are refused.
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) {
            error = (path.empty() ? "" : path + ".") + it.key() + ": unknown setting";
            return false;
        }
    }
    return true;
}

std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// An absent key counts as success and leaves `out` untouched, so the value the caller put there
// acts as the default. The other helpers that take a key follow the same rule. A key that is
// present with the value null is an error.
bool ReadBool(const json& obj, const char* key, const std::string& path, bool& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) {
        error = Join(path, key) + ": expected true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadString(const json& obj, const char* key, const std::string& path, std::string& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) {
        error = Join(path, key) + ": expected a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadUnsigned(const json& obj, const char* key, const std::string& path, std::uint32_t& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    // The parser stores -1 as signed and 2.0 as floating point, so both are refused here. The
    // range is checked at 64 bits before the cast, because 4294967296 would otherwise wrap to 0.
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        error = Join(path, key) + ": expected a whole number from 0 to 4294967295";
        return false;
    }
    out = static_cast<std::uint32_t>(it->get<std::uint64_t>());
    return true;
}

bool ReadSeverity(const json& obj, const char* key, const std::string& path, Severity& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    const std::string where = Join(path, key);
    const std::string expected =
        ": expected a severity mask (a number, or a list of \"Info\", \"Warning\", \"Error\", \"All\", \"None\")";
    // A number is taken as the raw mask, so 6 means Warning and Error, and bits without a named
    // severity are kept. A negative or too large number falls through to the array check and is
    // reported there.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
        out = static_cast<Severity>(it->get<std::uint64_t>());
        return true;
    }
    if (!it->is_array()) {
        error = where + expected;
        return false;
    }
    // Names are OR-ed together, so order and repeats make no difference: ["Warning", "Error"]
    // gives 2 | 4 = 6. An empty list gives None, which lets no severity through.
    Severity mask = Severity::None;
    for (const json& name : *it) {
        // An entry that is not a string, such as 4, equals none of the names and ends in the error
        // branch.
        if (name == "Info") mask |= Severity::Info;
        else if (name == "Warning") mask |= Severity::Warning;
        else if (name == "Error") mask |= Severity::Error;
        else if (name == "All") mask |= Severity::All;
        else if (name != "None") {
            error = where + expected + "; found " + name.dump();
            return false;
        }
    }
    out = mask;
    return true;
}

bool ReadSettings(const json& obj, const char* key, BuildFilterSettings& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    const std::string path = key;
    // Parsing starts from fresh settings, so a key missing from the object gets the default of
    // BuildFilterSettings and not the value `out` held. On failure `out` is unchanged.
    BuildFilterSettings s;
    if (!ExpectObject(*it, path, {"outputType", "typeFilter", "autogenerateCategories"}, error)) return false;
    if (!ReadString(*it, "outputType", path, s.outputType, error)) return false;
    if (!ReadSeverity(*it, "typeFilter", path, s.typeFilter, error)) return false;
    if (!ReadBool(*it, "autogenerateCategories", path, s.autogenerateCategories, error)) return false;
    out = std::move(s);
    return true;
}

bool ReadCategory(const json& v, const std::string& path, CategoryConfig& out, std::string& error) {
    if (!ExpectObject(v, path, {"category", "logTypeFilter", "minimumPriority", "readOnlyCategory"}, error))
        return false;
    CategoryConfig c;
    // The chain stops at the first failing read, which keeps that read's message in `error`. The
    // comma expression at the end moves the category out only after all four reads succeeded, and
    // yields true.
    return ReadString(v, "category", path, c.category, error) &&
           ReadSeverity(v, "logTypeFilter", path, c.logTypeFilter, error) &&
           ReadUnsigned(v, "minimumPriority", path, c.minimumPriority, error) &&
           ReadBool(v, "readOnlyCategory", path, c.readOnlyCategory, error) && (out = std::move(c), true);
}

bool ReadCategoryList(const json& v, const std::string& path, std::vector<CategoryConfig>& out, std::string& error) {
    if (!v.is_array()) {
        error = path + ": expected a list of categories";
        return false;
    }
    // The new list replaces `out` as a whole and only if every entry parses. Entries with the same
    // category name are all kept, in file order.
    std::vector<CategoryConfig> list;
    for (std::size_t i = 0; i < v.size(); ++i) {
        CategoryConfig c;
        if (!ReadCategory(v[i], path + "[" + std::to_string(i) + "]", c, error)) return false;
        list.push_back(std::move(c));
    }
    out = std::move(list);
    return true;
}

bool ReadGroup(const json& v, const std::string& path, CategoryGroup& out, std::string& error) {
    if (!ExpectObject(v, path, {"disableNameChanges", "disableCategoriesChanges", "name", "categories"}, error))
        return false;
    CategoryGroup g;
    g.name = out.name;  // a group read without a name keeps the one it was made with
    if (!ReadBool(v, "disableNameChanges", path, g.disableNameChanges, error)) return false;
    if (!ReadBool(v, "disableCategoriesChanges", path, g.disableCategoriesChanges, error)) return false;
    if (!ReadString(v, "name", path, g.name, error)) return false;
    // Without this key the group gets the list a new group starts with, since only the name is
    // carried over from `out`.
    if (auto it = v.find("categories"); it != v.end() && !ReadCategoryList(*it, Join(path, "categories"), g.categories, error))
        return false;
    out = std::move(g);
    return true;
}

}  // namespace

LoggerConfiguratorConfigNode::LoggerConfiguratorConfigNode() { predefinedCategories.name = kPredefinedGroupName; }

const BuildFilterSettings& LoggerConfiguratorConfigNode::CurrentBuildSettings() const {
    switch (CurrentBuildKind()) {
        case BuildKind::Release: return releaseBuildFilterSettings;
        case BuildKind::Development: return devBuildFilterSettings;
        case BuildKind::Editor: return editorFilterSettings;
    }
    // Reached only for a value outside the three enumerators; the release settings then apply.
    return releaseBuildFilterSettings;
}

// On failure the members and the cache stay as they were. On success a key missing from `value`
// puts its member back to the default, because the locals start fresh and do not copy the current
// state.
bool LoggerConfiguratorConfigNode::Read(const json& value, std::string& error) {
    // allCategories is accepted for files written with the cache in them, and rebuilt.
    if (!ExpectObject(value, "",
                      {"releaseBuildFilterSettings", "devBuildFilterSettings", "editorFilterSettings",
                       "predefinedCategories", "customCategories", "groupedCategories", "allCategories"},
                      error))
        return false;
    BuildFilterSettings release, dev, editor;
    CategoryGroup predefined;
    // Set before ReadGroup runs, which keeps this name when the file gives none.
    predefined.name = kPredefinedGroupName;
    std::vector<CategoryConfig> custom;
    std::vector<CategoryGroup> grouped;
    if (!ReadSettings(value, "releaseBuildFilterSettings", release, error)) return false;
    if (!ReadSettings(value, "devBuildFilterSettings", dev, error)) return false;
    if (!ReadSettings(value, "editorFilterSettings", editor, error)) return false;
    if (auto it = value.find("predefinedCategories"); it != value.end() &&
                                                      !ReadGroup(*it, "predefinedCategories", predefined, error))
        return false;
    if (auto it = value.find("customCategories"); it != value.end() &&
                                                  !ReadCategoryList(*it, "customCategories", custom, error))
        return false;
    if (auto it = value.find("groupedCategories"); it != value.end()) {
        if (!it->is_array()) {
            error = "groupedCategories: expected a list of groups";
            return false;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            CategoryGroup g;
            if (!ReadGroup((*it)[i], "groupedCategories[" + std::to_string(i) + "]", g, error)) return false;
            grouped.push_back(std::move(g));
        }
    }
    releaseBuildFilterSettings = std::move(release);
    devBuildFilterSettings = std::move(dev);
    editorFilterSettings = std::move(editor);
    predefinedCategories = std::move(predefined);
    customCategories = std::move(custom);
    groupedCategories = std::move(grouped);
    // Has to follow the assignments: with the cache dropped first, a Categories call in between
    // could store the old lists again.
    ForgetCategories();
    return true;
}

void LoggerConfiguratorConfigNode::Validate(std::vector<std::string>& problems) {
    struct Named {
        const char* name;
        BuildFilterSettings& settings;
    };
    // The loop copies each Named, but `settings` is a reference, so the edit below reaches the
    // member itself.
    for (Named s : {Named{"releaseBuildFilterSettings", releaseBuildFilterSettings},
                    Named{"devBuildFilterSettings", devBuildFilterSettings},
                    Named{"editorFilterSettings", editorFilterSettings}}) {
        if (s.settings.outputType == kLegacyOstraOutputName)
            s.settings.outputType = FilteredLogger::Output::OstraOutput::kFullName;
        // An unknown name is only reported; outputType keeps the text as written.
        if (!s.settings.NamesKnownOutput())
            problems.push_back(std::string(s.name) + ".outputType: unknown output class '" + s.settings.outputType +
                               "'; " + FilteredLogger::Output::OstraOutput::kFullName + " is used instead");
    }
    ConfigNode::Validate(problems);
}

const std::vector<CategoryConfig>* LoggerConfiguratorConfigNode::Categories() const {
    std::lock_guard lock(cacheMutex_);
    // The optional tells "not built yet" from "built and empty", so a node without categories is
    // not joined again on each call.
    if (!allCategories_) {
        std::vector<CategoryConfig> all = predefinedCategories.categories;
        all.insert(all.end(), customCategories.begin(), customCategories.end());
        // Nothing is merged or sorted: 2 predefined, 1 custom and groups of 3 and 0 give 6
        // entries, and a category named in two sources appears twice.
        for (const CategoryGroup& g : groupedCategories) all.insert(all.end(), g.categories.begin(), g.categories.end());
        allCategories_ = std::move(all);
    }
    // The pointer leads into the cache and the lock ends with this call, so callers must not use
    // it after the next ForgetCategories or successful Read.
    return &*allCategories_;
}

void LoggerConfiguratorConfigNode::ForgetCategories() {
    std::lock_guard lock(cacheMutex_);
    allCategories_.reset();
}

}  // namespace Talvik::FilteredLoggerConfigurator
