// What the menus and the tip make of a character when they measure and cut a
// name: its width in columns and whether it belongs to the one before it.
#pragma once

namespace sorami {

// Two columns in a menu's font: East Asian wide and full-width forms, emoji.
bool IsWideCharacter(char32_t c);

// Marks drawn on the character before them (combining marks, variation
// selectors, emoji modifiers and tags, the joiners): a cut never parts them from it.
bool JoinsPreviousCharacter(char32_t c);

// Half of a flag: two in a row make one.
bool IsRegionalIndicator(char32_t c);

// Controls that would reorder the rest of the row: embeddings, overrides, isolates.
bool IsDirectionControl(char32_t c);

}  // namespace sorami
