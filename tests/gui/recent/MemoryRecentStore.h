/*
 * Stands in for a real store by keeping keys and their values in a map. OpenKey selects the key on
 * which the value calls then work, until CloseKey or another OpenKey. Tests prepare and inspect
 * the contents through Put, Dump and the public members, which need no open key and leave no trace
 * in the log. Unlike the INI store, it compares key and value names exactly, including case.
 */
#pragma once

#include "gui/recent/RecentStore.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A store in memory that records every call and can be told to fail, for
// checking exactly what loading and saving ask of a store.
class TMemoryRecentStore : public IRecentStore {
  public:
    struct TValue {
        std::string Name;
        std::string Data;
        // False stands for a value of another type: it exists, but ReadString returns nothing for
        // it.
        bool IsString = true;
    };

    // Keys and their values in order of creation.
    std::map<std::string, std::vector<TValue>> Keys;
    // One line per call: "open K", "create K", "exists N", "read N", "write N=V", "delete N", "close".
    std::vector<std::string> Log;
    // Affects only keys that do not exist yet; an existing key still opens.
    bool FailCreate = false;
    std::set<std::string> FailingWrites;
    std::set<std::string> UnreadableValues;

    void Put(const std::string& key, const std::string& name, const std::string& data, bool isString = true) {
        std::vector<TValue>& values = Keys[key];
        for (TValue& value : values)
            if (value.Name == name) {
                // Replacing in place keeps the value's position, which Dump shows.
                value = {name, data, isString};
                return;
            }
        values.push_back({name, data, isString});
    }

    // "name=data" for each value of the key, in order.
    std::vector<std::string> Dump(const std::string& key) const {
        std::vector<std::string> lines;
        // Looks the key up with find, since indexing would create a missing key and is not
        // possible in a const method.
        const auto found = Keys.find(key);
        if (found != Keys.end())
            for (const TValue& value : found->second)
                lines.push_back(value.Name + "=" + value.Data);
        return lines;
    }

    bool OpenKey(const std::string& keyPath, bool canCreate) override {
        // Each call is logged before its outcome is known, so failed calls show up as well.
        Log.push_back((canCreate ? "create " : "open ") + keyPath);
        // The previous key is let go first, so after a failed open no key is open and later writes
        // fail instead of reaching the old key.
        FOpen = nullptr;
        auto found = Keys.find(keyPath);
        if (found == Keys.end()) {
            if (!canCreate || FailCreate) return false;
            found = Keys.emplace(keyPath, std::vector<TValue>()).first;
        }
        // The pointer stays valid when other keys are added, because a std::map does not move its
        // elements.
        FOpen = &found->second;
        return true;
    }

    bool ValueExists(const std::string& name) override {
        Log.push_back("exists " + name);
        return Find(name) != nullptr;
    }

    std::optional<std::string> ReadString(const std::string& name) override {
        Log.push_back("read " + name);
        const TValue* value = Find(name);
        if (value == nullptr || !value->IsString || UnreadableValues.count(name) != 0) return std::nullopt;
        return value->Data;
    }

    bool WriteString(const std::string& name, const std::string& data) override {
        Log.push_back("write " + name + "=" + data);
        // A refused write changes nothing: a value already stored under the name keeps its data.
        if (FOpen == nullptr || FailingWrites.count(name) != 0) return false;
        if (TValue* value = Find(name)) {
            *value = {name, data, true};
        } else {
            FOpen->push_back({name, data, true});
        }
        return true;
    }

    bool DeleteValue(const std::string& name) override {
        Log.push_back("delete " + name);
        if (FOpen == nullptr) return false;
        for (auto it = FOpen->begin(); it != FOpen->end(); ++it)
            if (it->Name == name) {
                // Erasing invalidates the iterator, so the loop must be left at once. The
                // remaining values keep their order.
                FOpen->erase(it);
                return true;
            }
        return false;
    }

    bool CloseKey() override {
        Log.push_back("close");
        FOpen = nullptr;
        return true;
    }

  private:
    TValue* Find(const std::string& name) {
        if (FOpen == nullptr) return nullptr;
        for (TValue& value : *FOpen)
            if (value.Name == name) return &value;
        return nullptr;
    }

    // Points into `Keys` and owns nothing; null while no key is open.
    std::vector<TValue>* FOpen = nullptr;
};
