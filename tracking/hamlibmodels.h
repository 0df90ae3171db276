// Hamlib's own lists of rotator and rig models, as the set-up window offers
// them: maker and model name, searchable by any part of either or by the
// model number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

struct HamlibModel {
    int32_t Number = 0;
    std::string Maker, Name;
    double MinAz = 0, MaxAz = 0, MinEl = 0, MaxEl = 0;  // a rotator model's own range
    // "Maker Name (number)", the text of a list entry.
    std::string Caption() const;
};

// Every rotator model this Hamlib knows, by maker, then model name.
const std::vector<HamlibModel>& HamlibModels();

// The models whose caption holds every word of the text (any case).
std::vector<HamlibModel> FilterHamlibModels(const std::vector<HamlibModel>& models, const std::string& text);

// The model of that number, if Hamlib knows it.
const HamlibModel* FindHamlibModel(int32_t number);

// Every rig (radio) model this Hamlib knows, in the same order.
const std::vector<HamlibModel>& HamlibRigModels();
const HamlibModel* FindHamlibRigModel(int32_t number);

}  // namespace korvo
