// The values of one paraphrase settings block ("지문을 변형하여 출제" and its three rows), as
// the options dashboard, the per-type option dialogs and the sample editor read and write
// them; the block itself is widgets/transform_options_widget.h.
#pragma once

namespace paraphrase {

// The switch, difficulty (1-3), length (1-3), content change (0-3).
struct TransformValues {
    bool paraphrase_enabled = false;
    int difficulty_level = 2;
    int length_level = 2;
    int content_change_mode = 0;
    bool operator==(const TransformValues&) const = default;
};

}  // namespace paraphrase
