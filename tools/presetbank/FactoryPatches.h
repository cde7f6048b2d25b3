#pragma once

// Compact descriptions of the factory presets: per category a starting point,
// per patch only what differs from it, plus the matrix routings.

#include <vector>

namespace zelv::bank
{
// One parameter in plain units, or a choice by its text.
struct Setting
{
    Setting (const char* parameterId, double plainValue) : id (parameterId), value ((float) plainValue) {}
    Setting (const char* parameterId, int plainValue) : id (parameterId), value ((float) plainValue) {}
    Setting (const char* parameterId, const char* choiceText) : id (parameterId), text (choiceText) {}

    const char* id;
    float value = 0.0f;
    const char* text = nullptr;
};

// One matrix slot, by source and destination text; slots are filled in order.
struct Route
{
    const char* source;
    const char* destination;
    float amount;
};

struct CategoryBase
{
    const char* category;
    std::vector<Setting> settings;
    std::vector<Route> routes;
};

struct Patch
{
    const char* category;
    const char* name;
    std::vector<Setting> settings;
    std::vector<Route> routes = {};
};

const std::vector<CategoryBase>& categoryBases();
const std::vector<Patch>& factoryPatches();
} // namespace zelv::bank
