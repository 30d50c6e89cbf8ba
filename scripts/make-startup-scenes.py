#!/usr/bin/env python3
"""make-startup-scenes.py — writes the start-up scenes (Opening, GDPR_MARLWOODS, 1_AD, PROMO_FEED, PROMO_LOGO) into
assets/scenes/ from the layout below (run after changing it, or scripts/make-content.sh; the scene files are
committed).

Widgets are laid out on the 720x1280 logical screen (content/ui.py). Depths: backdrop 0, panels 2-6, the
exit panel 10-14, the opening's fade cover 20."""
from content.output import Output, arguments
from content.scene import obj
from content.ui import backdrop, full, label, localisation, place, row, sprite
from content import scene, ui

# Links the screens open: settings of assets/settings.json, taken when the scene is made.
URL_PRIVACY = {"setting": "url_privacy_page"}  # the links are settings, read when the scene is made
URL_MORE_GAMES = {"setting": "url_more_games"}
URL_STORE = {"setting": "url_store_page"}

TITLE = "TOP BINS"
SUBTITLE = "FOOTBALL"


def button(name, size, offset, color, depth, message, caption, caption_row=None, caption_size=36,
           caption_color="#FFFFFF", target="Policy"):
    return ui.button(name, size, offset, color, depth, message, caption, caption_row, caption_size, caption_color,
                     target=target)


def opening(out):
    scene.write(out, "Opening",
                "The first scene: the game's splash, revealed by the fader's black cover over 2.5 s and held "
                "1.5 s; then the consent screen, or 1_AD once consent is done. Globals holds the application's "
                "globals on an object kept across scene loads; its Version is left to the build's.", [
        obj("Globals", [
            {"type": "Single_Dondes"},
            {"type": "Global_GameData", "URL_REVIEW": URL_STORE, "URL_MOREGAMES": URL_MORE_GAMES},
            {"type": "AutoBackup"}]),
        backdrop(),
        obj("Splash", [full("UIWidget")], [
            obj("Logo", [sprite((480, 480), (0, 170), 2, "#FFFFFF", "logo")]),
            obj("Title", [label((680, 130), (0, -170), TITLE, 104, 3, "#FFFFFF", "UI_TITLE", shrink=True)]),
            obj("Subtitle", [label((680, 64), (0, -262), SUBTITLE, 44, 3, "#FFD24A", "UI_TITLE", shrink=True)]),
            obj("Tagline", [label((680, 48), (0, -340), "Swipe  ·  Flick  ·  Score", 30, 3, "#D8E4FF", "UI_EN")]),
            obj("Copyright", [label((680, 40), (0, 60), "© 2024 Flickgame Studio", 22, 3, "#FFFFFFB0", "UI_EN",
                                    anchor=(0.5, 0))]),
        ]),
        obj("Fader", [full("UISprite", 20, color="#000000"),
                      {"type": "NextScene_Alpha_Main", "ThisSprite": "Fader", "TransTime": 2.5, "WaitTime": 1.5,
                       "NextScne": "GDPR_MARLWOODS", "NextScne_Agreed": "1_AD", "ThisType": "FadeOut"}]),
    ])


TERMS_OF_SERVICE = (
    "제1조 (목적) 이 약관은 플릭게임 스튜디오(이하 \"회사\")가 제공하는 모바일 게임 서비스의 이용 조건과 절차, "
    "회사와 이용자의 권리·의무 및 책임 사항을 정합니다.\n"
    "제2조 (서비스의 제공) 회사는 게임과 순위표, 업적 등 관련 서비스를 무료로 제공하며, 서비스 화면에 광고를 "
    "게재할 수 있습니다.\n"
    "제3조 (이용자의 의무) 이용자는 서비스를 부정한 방법으로 이용하거나 다른 이용자의 이용을 방해해서는 안 됩니다.\n"
    "제4조 (서비스의 변경 및 중단) 회사는 운영상·기술상 필요에 따라 서비스의 전부 또는 일부를 변경하거나 중단할 수 "
    "있습니다.")
PERSONAL_INFORMATION = (
    "1. 수집 항목: 기기 식별자, 광고 식별자, 게임 기록(최고 점수, 선택한 캐릭터)\n"
    "2. 수집 및 이용 목적: 게임 기록 저장, 순위표 제공, 광고 제공 및 광고 효과 측정\n"
    "3. 보유 및 이용 기간: 앱을 삭제하거나 이용자가 삭제를 요청할 때까지\n"
    "4. 광고 식별자는 광고 제공을 위해 광고 파트너(Google AdMob)에 제공될 수 있습니다.\n"
    "5. 이용자는 동의를 거부할 수 있으나, 거부하면 게임 서비스를 이용할 수 없습니다.")


def korean_box(k, y, heading, text, agree):
    """One agreement: its heading, the document in a light box, and the tick box with its caption."""
    return obj("Item%d" % k, [place("UIWidget", (600, 380), (0, y), depth=3)], [
        obj("Heading", [label((600, 44), (0, 168), heading, 28, 4, "#FFFFFF", "UI_KO_BOLD", align="Left")]),
        obj("Document", [sprite((600, 262), (0, 18), 3, "#F3F6FAF0", "panel")], [
            obj("Text", [label((552, 246), (0, 0), text, 18, 4, "#2A3342", "UI_KO", align="Left")])]),
        obj("Box%d" % k, [place("UISprite", (600, 76), (0, -150), depth=4, color="#FFFFFF24", image="button"),
                          {"type": "UIControl"}, {"type": "UIButtonColor", "hover": [1, 1, 1, 0.1]},
                          {"type": "UIButtonMessageInt", "num": k, "target": "Policy",
                           "functionName": "btn_korea_check", "trigger": "OnClick"}], [
            obj("Frame", [sprite((56, 56), (-262, 0), 5, "#FFFFFF", "checkbox")]),
            obj("Tick%d" % k, [sprite((56, 56), (-262, 0), 6, "#FFFFFF", "tick")], active=False),
            obj("Caption", [label((500, 60), (40, 0), agree, 24, 5, "#FFFFFF", "UI_KO", align="Left", shrink=True)]),
        ]),
    ])


def consent(out):
    korea = obj("UI_CHECKIMG_KOREA", [sprite((660, 960), (0, -20), 2, "#0C1C3CF0", "panel")], [
        obj("Title", [label((600, 64), (0, 416), "약관 동의", 44, 3, "#FFFFFF", "UI_KO_BOLD")]),
        obj("Instruction", [label((600, 50), (0, 360), "게임을 시작하려면 아래 두 항목에 모두 동의해 주세요.", 22, 3,
                                  "#C8D6F0", "UI_KO")]),
        korean_box(0, 120, "서비스 이용약관 (필수)", TERMS_OF_SERVICE, "서비스 이용약관에 동의합니다."),
        korean_box(1, -280, "개인정보 수집 및 이용 (필수)", PERSONAL_INFORMATION, "개인정보 수집 및 이용에 동의합니다."),
    ])
    eu = obj("UI_CHECKING_GDPR", [sprite((660, 960), (0, -20), 2, "#0C1C3CF0", "panel")], [
        obj("Title", [label((600, 70), (0, 410), "Privacy Notice", 44, 3, "#FFFFFF", shrink=True), row(55)]),
        obj("Body1", [label((580, 170), (0, 270), "", 24, 3, "#E4ECFA", align="Left"), row(56)]),
        obj("Body2", [label((580, 170), (0, 90), "", 24, 3, "#E4ECFA", align="Left"), row(57)]),
        obj("Body3", [label((580, 110), (0, -70), "", 24, 3, "#E4ECFA", align="Left"), row(58)]),
        button("Privacy", (420, 80), (0, -190), "#FFFFFF30", 3, "togdpr_site", "Privacy Policy", 59, 30, "#9CC8FF"),
        button("Accept", (520, 110), (0, -340), "#2E9D48", 3, "tonext", "Agree and continue", 60, 40),
    ])
    none = obj("UI_NONE", [place("UIWidget", (600, 200), (0, 0))], [
        obj("Logo", [sprite((300, 300), (0, 120), 2, "#FFFFFF", "logo")]),
        obj("Caption", [label((600, 60), (0, -110), "Loading...", 34, 3, "#FFFFFF", shrink=True), row(70)]),
    ])
    main = obj("UI_0_ALL", [full("UIWidget")], [
        obj("Title", [label((660, 80), (0, -70), TITLE, 56, 3, "#FFFFFF", "UI_TITLE", shrink=True, anchor=(0.5, 1))]),
        none, korea, eu,
        button("MoreGames", (300, 84), (-170, -580), "#1565C0", 3, "tomoregames", "More Games", 6, 32),
        button("Exit", (300, 84), (170, -580), "#6D4C41", 3, "toexit", "Quit", 38, 32),
    ])
    exit_panel = obj("UI_1_EXIT", [full("UISprite", 10, color="#000000B0")], [
        obj("Panel", [sprite((580, 580), (0, 0), 11, "#0C1C3CF6", "panel")]),
        obj("Logo", [sprite((140, 140), (0, 190), 12, "#FFFFFF", "logo")]),
        obj("Question", [label((520, 110), (0, 50), "Do you really want to quit the game?", 34, 12), row(37)]),
        button("Stay", (440, 96), (0, -80), "#2E9D48", 12, "tox", "Keep playing", 39, 36),
        button("Quit", (440, 96), (0, -196), "#B23B3B", 12, "toquit", "Quit", 38, 36),
    ], active=False)
    scene.write(out, "GDPR_MARLWOODS",
                "The consent screen: the Korean two-box agreement on a Korean device, the EU privacy notice "
                "on an EU, EEA or UK network, or no notice; the back key or Quit shows the exit panel. Opens 1_AD "
                "0.2 s after the step is done.", [
        obj("Country", [{"type": "GetCountryCode", "TestMode": False}]),
        localisation(),
        obj("Policy", [{"type": "Policy_Main", "Next_Scene": "1_AD", "URL_GDPR_ANDROID": URL_PRIVACY,
                        "UI_0_ALL": "UI_0_ALL", "UI_1_EXIT": "UI_1_EXIT", "UI_NONE": "UI_0_ALL/UI_NONE",
                        "UI_CHECKIMG_KOREA": "UI_0_ALL/UI_CHECKIMG_KOREA",
                        "UI_CHECKING_GDPR": "UI_0_ALL/UI_CHECKING_GDPR",
                        "OB_CHECK_BTN_KOR": ["UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0/Tick0",
                                             "UI_0_ALL/UI_CHECKIMG_KOREA/Item1/Box1/Tick1"],
                        "URL_MOREGAMES": URL_MORE_GAMES}]),
        backdrop("#8090B0"),
        main,
        exit_panel,
    ])


def ad_controller():
    """The ad controller and its event relay, kept across scene loads: the interstitial it loads
    here is shown when the player leaves a match, and its top banner stays up in every scene."""
    return obj("AdController", [
        {"type": "Single_Dondes"},
        {"type": "FullAD_Ingame", "Free_Pass": {"setting": "ads_free_pass"},
         "InterstitalADMOB": {"setting": "ad_unit_interstitial"}, "InterstitalADMOB_ios": "",
         "Reward_Admob_Android": {"setting": "ad_unit_rewarded"}, "Reward_Admob_ios": "",
         "Banner_Admob_Android": {"setting": "ad_unit_banner"}, "Banner_Admob_ios": ""},
        {"type": "AdMobAndroidEventListener", "SendOb": "AdController"}])


# The cross-promotion path after the consent screen: the house ad (1_AD), the promotion feed
# (PROMO_FEED), a short logo scene (PROMO_LOGO), then the lobby.
APPID = "com.marlwoods.qvt"
PROMO_SHEET = "1qvt-house-ad_sample"  # assets/promotion/sheets/
FEED_ANDROID = "promotion_android.json"  # assets/promotion/files/
FEED_IOS = "promotion_ios.json"


def promo_button(name, size, offset, depth, target, message, caption, caption_row, color="#FFFFFF30"):
    return button(name, size, offset, color, depth, message, caption, caption_row, 30, target=target)


def house_ad():
    """The house ad's objects: the sheet downloader, the driver, and the panel it hides."""
    return [
        obj("Sheets", [{"type": "GoSheets"}]),
        obj("HouseAd", [{"type": "GDriver", "Portrait": True, "APPID": APPID, "URL_GSHEET": PROMO_SHEET,
                         "URL_GSHEET_IOS": PROMO_SHEET, "AD_OB": "AD_OB", "sheets": "Sheets",
                         "Img_Texture": "AD_OB/Picture", "NextScene": "PROMO_FEED"}]),
        obj("AD_OB", [full("UISprite", 4, color="#000000A0")], [
            obj("Frame", [sprite((572, 1040), (0, -30), 5, "#0C1C3CF6", "panel")]),
            obj("Badge", [label((120, 44), (-214, 464), "AD", 26, 6, "#FFD24A"), row(83)]),
            obj("Heading", [label((400, 50), (0, 464), "Recommended Games", 30, 6, "#FFFFFF", shrink=True),
                            row(80)]),
            obj("Picture", [place("UITexture", (540, 960), (0, -50), depth=6), {"type": "UIControl"},
                            {"type": "UIButtonMessage", "target": "HouseAd", "functionName": "OpenURL_",
                             "trigger": "OnClick"}]),
            promo_button("Close", (88, 88), (256, 464), 7, "HouseAd", "ToX", "X", None, "#B23B3B"),
        ]),
    ]


def ad(out):
    scene.write(out, "1_AD",
                "The house ad: a promoted game's picture from the promotion sheet, tapped to open its store "
                "page, closed with X; this game's event values are stored from the same sheet. Opens PROMO_FEED "
                "6.5 s after start at the latest, 1 s after X.", [
        localisation(),
        backdrop("#7080A0"),
        obj("Logo", [sprite((360, 360), (0, 160), 2, "#FFFFFF", "logo")]),
        obj("Caption", [label((600, 60), (0, -400), "Loading...", 32, 3, "#D8E4FF", shrink=True), row(70)]),
        ad_controller(),
        *online_objects(),
    ] + house_ad())


def promo_feed(out):
    scene.write(out, "PROMO_FEED",
                "The promotion feed: one of six pictures from the file service's feed, tapped to open its "
                "address; Skip or 15 s open PROMO_LOGO, and a failed download opens it at once.", [
        obj("Feed", [{"type": "opernurl", "Android_Game": True, "server_get": FEED_ANDROID,
                      "server_get_ios": FEED_IOS, "uitexture": "Panel/Picture", "NEXTSCENE": "PROMO_LOGO"}]),
        localisation(),
        backdrop("#405070"),
        obj("Panel", [full("UIWidget")], [
            obj("Heading", [label((640, 70), (0, 560), "Recommended Games", 44, 3, "#FFFFFF", shrink=True),
                            row(80)]),
            obj("Frame", [sprite((520, 900), (0, 40), 2, "#0C1C3CE0", "panel")]),
            obj("Picture", [place("UITexture", (480, 853), (0, 40), depth=3), {"type": "UIControl"},
                            {"type": "UIButtonMessage", "target": "Feed", "functionName": "intoad",
                             "trigger": "OnClick"}]),
            obj("Hint", [label((640, 44), (0, -460), "Tap the picture to open the game's store page.", 24, 3,
                               "#D8E4FF", shrink=True), row(81)]),
            promo_button("Skip", (300, 84), (0, -556), 3, "Feed", "exitbtn", "Skip", 82, "#1565C0"),
        ]),
    ])


def promo_logo(out):
    scene.write(out, "PROMO_LOGO",
                "A short logo scene before the lobby: lets the music play and opens Robby after 2 s.", [
        obj("Main", [{"type": "Main_Scirpt", "Next_Scene": "Robby", "Wait_Time": 2}]),
        localisation(),
        backdrop("#7080A0"),
        obj("Logo", [sprite((360, 360), (0, 160), 2, "#FFFFFF", "logo")]),
        obj("Title", [label((680, 110), (0, -90), TITLE, 84, 3, "#FFFFFF", "UI_TITLE", shrink=True)]),
        obj("Caption", [label((600, 60), (0, -400), "Loading...", 32, 3, "#D8E4FF", shrink=True), row(70)]),
    ])


# ---- online services (begin) ------------------------------------------------------------------
# The play-services controller and its event relay, so that the silent sign-in has finished before
# the lobby asks for the rank. Identifiers are settings (assets/settings.json).
def online_objects():
    return [obj("SocialManager", [
        {"type": "SocialManager", "A_Rank": [{"setting": "play_board_best_score"}], "I_Rank": [],
         "A_Achieve": [{"setting": "play_achievement_first_goal"}, {"setting": "play_achievement_ten_goals"},
                       {"setting": "play_achievement_perfect_match"}], "I_Achieve": []},
        {"type": "GPGSEventListener", "SendOb": "SocialManager"}])]
# ---- online services (end) --------------------------------------------------------------------


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    opening(out)
    consent(out)
    ad(out)
    promo_feed(out)
    promo_logo(out)
    print("start-up scenes written below", out.root)


if __name__ == "__main__":
    main()
