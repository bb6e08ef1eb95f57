#pragma once
// Which members of a scene or template document say only what the loader fills in anyway.
//
// A component starts with the values its type is constructed with, an object with name
// "GameObject", tag "Untagged", layer 0, active, and the identity transform; a key left out
// keeps that value. A member counts as a default when the file builds the very same thing
// without it: the value is read through the field's own codec and compared with the type's
// default as the loader would store it, so `1` and `1.0`, `[0, 0, 0]` and `[0, 0, 0, 1]`, or
// `"#FFFFFF"` and `[1, 1, 1, 1]` all count. Considered: an object's tag, layer and active, each
// transform key, a component's enabled and each of its fields, the members of records (also
// within arrays of records), and the containers left empty (`fields`, `transform`,
// `components`, `children`). Template instances are left alone: their
// keys override the template's values, not the type's. Names stay: they are what paths find.
//
// Used by scripts/strip-scene-defaults.py through the scene-defaults tool (app/tools/).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sky {

class World;

// JSON pointers of the default members of `doc` (a scene when it has "objects", else a
// template's object), read as the file `file` (for error texts). Building the document with
// and without them is compared before answering. Throws LoadError when the document does not
// load, or when leaving the members out would change what loads.
std::vector<std::string> FindDefaultMembers(World& world, const nlohmann::json& doc, const std::string& file);

// `doc` without the members at `pointers` (object members only; pointers below a removed
// member or to nothing are skipped).
nlohmann::json WithoutMembers(nlohmann::json doc, const std::vector<std::string>& pointers);

}  // namespace sky
