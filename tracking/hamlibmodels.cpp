/*
 * Builds Hamlib's rotator and rig model lists once each and serves them for lookup by number and
 * for word search. Each list comes from a walk over Hamlib's registered capabilities, done after
 * the library is initialised and under its lock. It is then sorted case-insensitively by maker,
 * model name and number. Both lists are function-local statics, so the first call loads them and
 * later calls share the same vector.
 */
#include "tracking/hamlibmodels.h"

#include <hamlib/rotator.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <sstream>

#include "tracking/hamlibrotator.h"

namespace korvo {

namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Hamlib calls this once per rotator model. Null maker or model names become empty strings, and
// returning 1 keeps the walk going.
int Collect(const struct rot_caps* caps, rig_ptr_t data) {
    auto* list = static_cast<std::vector<HamlibModel>*>(data);
    HamlibModel m;
    m.Number = int32_t(caps->rot_model);
    m.Maker = caps->mfg_name ? caps->mfg_name : "";
    m.Name = caps->model_name ? caps->model_name : "";
    m.MinAz = caps->min_az;
    m.MaxAz = caps->max_az;
    m.MinEl = caps->min_el;
    m.MaxEl = caps->max_el;
    list->push_back(std::move(m));
    return 1;  // go on
}

// Rig capabilities carry no azimuth or elevation range, so those fields stay zero for rig models.
int CollectRig(const struct rig_caps* caps, rig_ptr_t data) {
    auto* list = static_cast<std::vector<HamlibModel>*>(data);
    HamlibModel m;
    m.Number = int32_t(caps->rig_model);
    m.Maker = caps->mfg_name ? caps->mfg_name : "";
    m.Name = caps->model_name ? caps->model_name : "";
    list->push_back(std::move(m));
    return 1;  // go on
}

// Hamlib's list as `collect` reads it (under the library lock), by maker,
// then model name, then number.
template <typename Collect>
std::vector<HamlibModel> LoadModels(Collect collect) {
    HamlibLibraryInit();
    std::vector<HamlibModel> list;
    {
        // Only the walk runs under the library lock; the sort after it does not.
        std::lock_guard<std::mutex> lib(HamlibLibraryLock());
        collect(list);
    }
    std::sort(list.begin(), list.end(), [](const HamlibModel& a, const HamlibModel& b) {
        const std::string ma = Lower(a.Maker), mb = Lower(b.Maker);
        if (ma != mb) return ma < mb;
        const std::string na = Lower(a.Name), nb = Lower(b.Name);
        // Entries with the same maker and name are ordered by model number.
        return na != nb ? na < nb : a.Number < b.Number;
    });
    return list;
}

const HamlibModel* FindIn(const std::vector<HamlibModel>& models, int32_t number) {
    // Returns the first match, or null when none matches. The pointer stays valid because the
    // static list is never changed.
    for (const HamlibModel& m : models)
        if (m.Number == number) return &m;
    return nullptr;
}

}  // namespace

std::string HamlibModel::Caption() const { return Maker + " " + Name + " (" + std::to_string(Number) + ")"; }

const std::vector<HamlibModel>& HamlibModels() {
    static const std::vector<HamlibModel> models = LoadModels([](std::vector<HamlibModel>& list) {
        rot_list_foreach(Collect, &list);
    });
    return models;
}

std::vector<HamlibModel> FilterHamlibModels(const std::vector<HamlibModel>& models, const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(Lower(text));
    // Empty or blank text gives no words, so all_of is true and every model is kept. For example,
    // "ab 12" keeps the caption "Abc Xyz (123)" because both words occur in it.
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<HamlibModel> out;
    for (const HamlibModel& m : models) {
        const std::string caption = Lower(m.Caption());
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& w) { return caption.find(w) != std::string::npos; }))
            out.push_back(m);
    }
    return out;
}

const HamlibModel* FindHamlibModel(int32_t number) { return FindIn(HamlibModels(), number); }

const std::vector<HamlibModel>& HamlibRigModels() {
    static const std::vector<HamlibModel> models = LoadModels([](std::vector<HamlibModel>& list) {
        rig_list_foreach(CollectRig, &list);
    });
    return models;
}

const HamlibModel* FindHamlibRigModel(int32_t number) { return FindIn(HamlibRigModels(), number); }

}  // namespace korvo
