#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/core/MyAction.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The reward kinds a prompt text can name (the one-argument ShowRewardPanel); none grants
// anything by itself.
enum class AdRewardKind { None, FreePinata, OpenPinataNow, MoreDiamonds, UnlockSkin, FreeRevive, UnlockSlot, UnlockCharacter, UnlockMap };

// The one persistent relay through which the games ask for rewarded ads. It can show a yes/no
// prompt first, asks the host activity for the ad, holds the game's time still (time scale 0)
// until the host answers, and then runs the callbacks the caller left. With ad mode (AdTag)
// off, every reward is granted at once and no prompt is shown.
class AdEmpty : public engine::Component {
public:
    // The one instance; none until an AdEmpty object has been created, and none again once
    // its scene object is gone.
    static AdEmpty* Instance();

    // Ad mode, as stored with the scene (false when none is stored); SetAdTagToTrue turns it on.
    bool AdTag = false;
    // Runs once on the next "Reward" answer, then is cleared.
    Vesk::Basic::MyAction<> onReward;
    // Runs on every failure answer; kept until the next three-argument ShowRewardPanel.
    Vesk::Basic::MyAction<> onFail;
    // Runs after every answer of the host.
    Vesk::Basic::MyAction<> RewardVideoEndCallback;

    void Init();
    void SetAdTagToTrue();
    void ADShowReward(const std::string& award);
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    void ShowRewardPanel(const std::string& dialog, Vesk::Basic::MyAction<> success, Vesk::Basic::MyAction<> fail = {});
    void ShowRewardPanel(const std::string& dialog);

    void ADShowQuit();
    void ADShowQuit_Static();

    void ADShowKaiPing();
    void ADShowBanner();
    void ADShowNative();
    void ADShowNative_IntervalTime();
    void ADShowNative_IntervalNumber();
    void ADShowChaPing();
    void ADShowMoreExciting();
    void ADShowMobileType();
    void YinSiZhengCe();
    static void ADShowKaiPing_Static();
    static void ADShowBanner_Static();
    static void ADShowNative_Static();
    static void ADShowNative_IntervalTime_Static();
    static void ADShowNative_IntervalNumber_Static();
    static void ADShowChaPing_Static();
    static void ADShowMoreExciting_Static();
    static void ADShowMobileType_Static();
    static void YinSiZhengCe_Static();

    void Btn_EnableShowBanner();
    void Btn_DisableShowBanner();
    void Btn_CloseNativeAd();
    void Btn_Yes();
    void Btn_No();
    void Btn_YesLoop();
    void Btn_NoLoop();

    engine::GameObject* LoopDialog();
    engine::GameObject* RewardDialog();
    engine::Text* DialogText();
    engine::GameObject* m_Canvas();

    // Which reward kind a prompt text names: the first of the eight texts it contains.
    static AdRewardKind RewardKindOf(const std::string& dialog);

    static void RegisterKind();

protected:
    void Awake() override;
    void Start() override;

private:
    friend struct AdEmptyTestAccess;

    void ShowLoopDialog();
    void RunAnswerCallbacks(const std::string& rewardIndex);
    // Finds a prompt below the instance's object and, on finding it, wires its two buttons.
    engine::GameObject* LookUpDialog(engine::Ref<engine::GameObject>& cache, const char* path, void (AdEmpty::*no)(),
                                     void (AdEmpty::*yes)());

    static engine::Ref<AdEmpty> s_instance;

    engine::Ref<engine::GameObject> m_loopDialog;
    engine::Ref<engine::GameObject> m_rewardDialog;
    engine::Ref<engine::GameObject> m_canvas;
    // Kept for the loop prompt's timing; nothing reads them yet.
    float m_delayShowTime = 300;
    float m_loopShowTime = 30;
};
