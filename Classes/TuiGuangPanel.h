// TuiGuangPanel: one module of the promotion panel: a title picture on the left and a grid of app
// icons, seven to a row, that folds to one row. Also the picture rule every promotion panel class
// shares.
//
// Layout (resetWithHeng), in the panel's own space, whose origin is the panel's top-left corner:
// icon i stands at (112 + (i mod 7) x 135, -76 - (i div 7) x 152). With more than seven icons the fold
// button takes a cell too: folded, icons 6 and up are hidden and the button takes cell 6; unfolded, it
// takes the cell after the last icon. With seven or fewer the button is hidden. The background is
// 988 x (170 + 170 r), r being the row of the button's cell when it shows and of the last icon
// otherwise; the title stands at (26, -height / 2). A tap on the fold button flips the fold, lays the
// whole list out again and shows "push.png" while folded, "pop.png" while unfolded.
//
// Pictures (promoPicturePath): the downloaded file of that name in the writable directory when there
// is one and it decodes, else the resource of that name under "update/", else the fallback given.
// Names are reduced to the safe base name the service writes downloads under (TuiGuang::safeFileName);
// one that cannot be a file name is looked up in neither place.
// Not here: where the panel stands in the list (TuiGuangUI), what an icon does (TuiGuangIcon).
// Depends on: engine/scene (Node, Sprite), engine/ui (Scale9Sprite, ControlButton), engine/assets
// (FileUtils, TextureCache), TuiGuangIcon.
#pragma once

#include <string>
#include <vector>

#include "Classes/TuiGuang.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/ui/ControlButton.h"

namespace stage {
class Scale9Sprite;
class Sprite;
}  // namespace stage

class TuiGuangIcon;

// The picture that stands in for a missing icon or module title (under "update/").
inline constexpr const char* kFallbackPicture = "sprite.png";

// The file to load for the picture `name`, by the rule above; "" when neither it nor the fallback
// exists. The picture is in the texture cache afterwards (a downloaded one freshly read, since a new
// download replaces the file under the same name).
std::string promoPicturePath(const std::string& name, const char* fallback = nullptr);
// A sprite / nine-slice sprite of that picture; an empty sprite (logged) when there is none, so the
// layout still holds.
stage::RefPtr<stage::Sprite> promoSprite(const std::string& name, const char* fallback = nullptr);
stage::RefPtr<stage::Scale9Sprite> promoScale9(const std::string& name, const char* fallback = nullptr);
// A push button showing the picture in every state, at the picture's size, named "button".
stage::RefPtr<stage::ControlButton> promoButton(const std::string& name);

class TuiGuangPanel : public stage::Node {
public:
    static constexpr int kColumns = 7;
    static constexpr float kFirstIconX = 112.0f;
    static constexpr float kFirstIconY = -76.0f;
    static constexpr float kCellWidth = 135.0f;
    static constexpr float kCellHeight = 152.0f;
    static constexpr float kWidth = 988.0f;
    static constexpr float kRowHeight = 170.0f;
    static constexpr float kTitleX = 26.0f;
    static constexpr float kFoldButtonScale = 0.93f;
    static constexpr int kFoldedCell = 6;
    static constexpr int kTitleZ = 2;
    static constexpr int kIconZ = 2;
    static constexpr int kFoldButtonZ = 2;

    // A module panel titled with the picture `title` (else "update/sprite.png").
    static stage::RefPtr<TuiGuangPanel> create(const std::string& title);

    bool initWithTittle(const std::string& title);

    // Every icon asks again whether its app is installed.
    virtual void refreshIcon();
    // Lays the icons, the fold button, the background and the title out (see the header comment).
    virtual void resetWithHeng();
    // The portrait layout. The game only runs in its landscape design space, so it is the landscape one.
    virtual void resetWithShu();
    // The panel's height: the background's.
    virtual float getHeight();
    // Adds an icon for `app`.
    virtual void addIcon(AppData app);

    // The fold button's click: flips the fold, lays the whole list out again, shows the matching picture.
    void foldClicked();

    bool isFolded() const { return folded; }
    stage::Scale9Sprite* getBackground() const { return background; }
    stage::Sprite* getTitleSprite() const { return titleSprite; }
    stage::ControlButton* getFoldButton() const { return foldButton; }
    const std::vector<TuiGuangIcon*>& getIcons() const { return icons; }
    std::string getDescription() const override { return "TuiGuangPanel"; }

protected:
    // The background "bg.png" as a nine-slice sprite of the panel's width.
    static stage::RefPtr<stage::Scale9Sprite> createBackground();

    bool folded = true;
    stage::Scale9Sprite* background = nullptr;  // child of the panel
    stage::Sprite* titleSprite = nullptr;       // child of the panel
    stage::ControlButton* foldButton = nullptr;  // child of the panel
    std::vector<TuiGuangIcon*> icons;           // children of the panel (of the banner view in ShowPanel)
};
