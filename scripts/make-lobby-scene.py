#!/usr/bin/env python3
"""make-lobby-scene.py — writes the lobby scene "Robby" into assets/scenes/, and two objects of
assets/scenes/Match.scene: the match's kicker "Player" (its place, its animation clips and the footballer
of scripts/make-footballer.py) and "Items", the skin materials it is dressed from (run after changing
either, or scripts/make-content.sh; the scene files are committed).

The lobby: the footballer turning slowly on the pitch in front of the goal, the skin counter between
the browse arrows below him, the best score with its rank, PLAY and Leaderboard, the gear of the sound
settings, the version label, the music and the exit panel that the back key asks for. The objects that other components reach at start-up
(the tables, the catalogue, the skin materials, the online controller) come before "Lobby", so they
are ready when its start-up runs. UI depths: backdrop panels 2-6, the exit panel 10-14, the sound settings
15-19."""
from content import scene, scripts, ui
from content.output import Output, arguments
from content.scene import obj
from content.ui import full, label, place, row, sprite

footballer = scripts.load("make-footballer")
stadium = scripts.load("make-stadium")
models = scripts.load("make-models")

MAX_INDEX_SKIN = 23
CHARACTER_AT = [0, 0, 3.2]


def button(name, size, offset, color, depth, message, caption, caption_row=None, caption_size=36, anchor=(0.5, 0.5)):
    return ui.button(name, size, offset, color, depth, message, caption, caption_row, caption_size, target="Lobby",
                     anchor=anchor)


def arrow(name, offset, message, glyph):
    return obj(name, [sprite((120, 120), offset, 4, "#F4F7FF", "button"), {"type": "UIControl"},
                      {"type": "UIButtonColor", "hover": [0.55, 0.75, 1, 0.3]},
                      {"type": "UIButtonMessage", "target": "Lobby", "functionName": message, "trigger": "OnClick"}],
               [obj("Glyph", [label((100, 100), (0, 4), glyph, 72, 5, "#0C1C3C", "UI_TITLE")])])


def world():
    return [
        obj("Sun", [{"type": "DirectionalLight", "color": [1, 0.96, 0.9, 1], "intensity": 1.05,
                     "ambient_sky": [0.55, 0.6, 0.72, 1], "ambient_ground": [0.32, 0.34, 0.3, 1],
                     "shadow_strength": 0.45, "shadow_plane_y": 0.045}]),
        # Far enough back, and pitched down, that the footballer stands between the top band and the skin
        # counter below his feet.
        {"name": "Camera", "position": [0, 1.5, -3.2], "euler": [10, 0, 0],
         "components": [{"type": "Camera", "field_of_view": 42, "near_clip": 0.1, "far_clip": 400,
                         "sky_top": [0.12, 0.3, 0.7, 1], "sky_horizon": [0.62, 0.76, 0.92, 1],
                         "sky_ground": [0.4, 0.48, 0.38, 1], "fog_start": 45, "fog_end": 260}]},
        obj("Pitch", [], models.pitch_objects()),
        obj("GoalFrame", [], models.goal_objects()),
        stadium.stadium_object(),
        {"name": "Podium", "position": [CHARACTER_AT[0], 0.02, CHARACTER_AT[2]], "scale": [1.25, 0.05, 1.25],
         "components": [{"type": "MeshRenderer", "shape": "Cylinder", "material": "podium", "cast_shadows": False}]},
        {"name": "PodiumRing", "position": [CHARACTER_AT[0], 0.01, CHARACTER_AT[2]], "scale": [1.45, 0.03, 1.45],
         "components": [{"type": "MeshRenderer", "shape": "Cylinder", "material": "podium_ring",
                         "cast_shadows": False}]},
    ]


def character():
    kit = footballer.material_name(1)
    return {"name": "Character", "position": [CHARACTER_AT[0], 0.045, CHARACTER_AT[2]], "euler": [0, 160, 0],
            "components": [{"type": "Spin", "degrees_per_second": 18},
                           {"type": "AnimationPlayer", "play_on_start": "idle",
                            "clips": [{"name": "idle", "length": 2, "loop": True}]}],
            "children": [{"name": "Body", "components": [],
                          "children": footballer.rig(kit, player="Character")}]}


def normal_panel():
    # The top 100 and bottom 100 pixels are the banners' (the ad controller's at the top, the lobby's own at the
    # bottom): nothing to press there.
    # A slim band under the top banner, so the footballer's head stays clear of it.
    top = obj("Top", [place("UISprite", (720, 124), (0, -162), (0.5, 1), 2, color="#0C1C3C", image="panel")], [
        obj("Title", [label((520, 44), (0, 30), "Choose your character", 30, 3, "#FFFFFF", shrink=True), row(40)]),
        # The caption ends where the score begins, however long either is in the language shown.
        obj("BestCaption", [label((240, 44), (-220, -24), "BEST", 28, 3, "#FFD24A", "UI_EN", align="Right",
                                  shrink=True), row(30)]),
        obj("Score", [label((420, 56), (130, -24), "0", 44, 3, "#FFFFFF", "UI_TITLE", align="Left", shrink=True)]),
        # The sound settings (the panel below).
        obj("Gear", [sprite((84, 84), (306, 0), 3, "#FFFFFF00", "button"), {"type": "UIControl"},
                     {"type": "UIButtonColor", "hover": [1, 1, 1, 0.25]},
                     {"type": "UIButtonMessage", "target": "Settings", "functionName": "tosettings",
                      "trigger": "OnClick"}],
            [obj("Icon", [sprite((60, 60), (0, 0), 4, "#D8E4FF", "gear")])]),
    ])
    # Below the footballer's feet: the counter in its plate with its caption, an arrow either side (dimmed at
    # the ends, where it has nothing to browse to).
    skin = obj("Skin", [place("UIWidget", (720, 140), (0, 462), (0.5, 0), 3)], [
        arrow("Left", (-250, 0), "btn_left", "<"),
        arrow("Right", (250, 0), "btn_right", ">"),
        obj("Plate", [sprite((300, 120), (0, 0), 3, "#0C1C3CF0", "panel")]),
        obj("Caption", [label((280, 30), (0, 36), "Character", 24, 4, "#D8E4FF", shrink=True), row(34)]),
        obj("Counter", [label((280, 70), (0, -14), "1/%d" % MAX_INDEX_SKIN, 50, 4, "#FFFFFF", "UI_TITLE")]),
    ])
    bottom = obj("Bottom", [place("UIWidget", (720, 320), (0, 240), (0.5, 0), 2)], [
        button("Play", (520, 130), (0, 40), "#2E9D48", 3, "togame", "PLAY", 31, 64),
        button("Leaderboard", (400, 84), (0, -90), "#1565C0", 3, "torank", "Leaderboard", 32, 32),
    ])
    return obj("UI_NORMAL", [full("UIWidget")], [top, skin, bottom])


def switch_row(name, y, caption, caption_row, message):
    """One setting: its caption on the left and the switch on the right, the whole row a button."""
    switch = obj("Switch", [sprite((124, 60), (176, 0), 17, "#2E9D48", "button")], [
        obj("On", [label((60, 40), (-28, 0), "On", 22, 18, "#FFFFFF", shrink=True), row(47)]),
        obj("Off", [label((60, 40), (28, 0), "Off", 22, 18, "#FFFFFF", shrink=True), row(48)]),
        obj("Knob", [sprite((48, 48), (30, 0), 18, "#FFFFFF", "button")]),
    ])
    return obj(name, [sprite((500, 96), (0, y), 16, "#FFFFFF14", "button"), {"type": "UIControl"},
                      {"type": "UIButtonColor", "hover": [1, 1, 1, 0.12]},
                      {"type": "UIButtonMessage", "target": "Settings", "functionName": message, "trigger": "OnClick"}],
               [obj("Caption", [label((300, 60), (-80, 0), caption, 32, 17, "#FFFFFF", align="Left", shrink=True),
                                row(caption_row)]),
                switch])


def settings_panel():
    """The sound settings, over the lobby (a modal overlay while open): music and sound effects, and Close."""
    return obj("UI_SETTINGS", [full("UISprite", 15, color="#000000B0")], [
        obj("Panel", [sprite((580, 560), (0, 20), 16, "#0C1C3C", "panel")]),
        obj("Title", [label((500, 70), (0, 226), "Settings", 44, 17, "#FFFFFF", shrink=True), row(44)]),
        switch_row("Music", 96, "Music", 45, "tomusic"),
        switch_row("Effects", -20, "Sound effects", 46, "toeffects"),
        ui.button("Close", (360, 96), (0, -170), "#1565C0", 16, "toclose", "Close", 4, 36, target="Settings"),
    ], active=False)


def exit_panel():
    return obj("UI_EXIT", [full("UISprite", 10, color="#000000B0")], [
        obj("Panel", [sprite((580, 580), (0, 0), 11, "#0C1C3CF6", "panel")]),
        obj("Logo", [sprite((140, 140), (0, 190), 12, "#FFFFFF", "logo")]),
        obj("Question", [label((520, 110), (0, 50), "Do you really want to quit the game?", 34, 12), row(37)]),
        button("Stay", (440, 96), (0, -80), "#2E9D48", 12, "toresume", "Keep playing", 39, 36),
        button("Quit", (440, 96), (0, -196), "#B23B3B", 12, "toexit", "Quit", 38, 36),
    ], active=False)


def robby(out):
    parts = ["Character/" + p for p in footballer.KIT_PARTS]
    scene.write(out, "Robby",
                "The lobby between matches: the footballer in the browsed skin, the best score and rank, PLAY "
                "(stores the skin, then Loading_togame), the leaderboard and the exit panel. Catalogue, Items and "
                "Online come before Lobby so that they are ready at its start-up; the save-data manager is found or "
                "made by its single-instance base.", [
        ui.localisation(),
        obj("Catalogue", [{"type": "DataBaseScript", "MAX_INDEX_SKIN": MAX_INDEX_SKIN}]),
        items(),
        obj("Online", [{"type": "SocialManager", "A_Rank": [{"setting": "play_board_best_score"}],
                        "A_Achieve": [{"setting": "play_achievement_first_goal"},
                                      {"setting": "play_achievement_ten_goals"},
                                      {"setting": "play_achievement_perfect_match"}]},
                       {"type": "GPGSEventListener", "SendOb": "Online"}]),
        obj("Music", [{"type": "AudioSource", "clip": "music", "loop": True, "play_on_awake": True, "volume": 0.6,
                       "kind": "Music"},
                      {"type": "bgm", "thisaudio": "Music"}]),
        # The lobby's own full-width banner at the bottom edge; it goes when the lobby ends.
        obj("BottomBanner", [{"type": "ADMOB_MAIN"}]),
        *world(),
        character(),
        obj("Lobby", [{"type": "Robby_Script", "playerob": parts, "scorelabel": "UI_NORMAL/Top/Score",
                       "Label_Skin": "UI_NORMAL/Skin/Counter", "UI_NORMAL": "UI_NORMAL", "UI_EXIT": "UI_EXIT"},
                      {"type": "Skin_Arrows", "Lobby": "Lobby", "Left": "UI_NORMAL/Skin/Left",
                       "Right": "UI_NORMAL/Skin/Right", "DimAlpha": 0.35}]),
        normal_panel(),
        obj("Version", [place("UILabel", (240, 36), (20, 24), (0, 0), 6, text="V", font_size=22, color="#FFFFFFB0",
                              alignment="Left", font="UI_EN"),
                        {"type": "Label_Version", "Label_This_Version": "Version"}]),
        exit_panel(),
        obj("Settings", [{"type": "Sound_Settings", "UI_SETTINGS": "UI_SETTINGS",
                          "Music_Switch": "UI_SETTINGS/Music/Switch", "Effects_Switch": "UI_SETTINGS/Effects/Switch"}]),
        settings_panel(),
    ])


def items():
    """The skin materials the kicker is dressed from."""
    return obj("Items", [{"type": "ItemManager", "playermat": footballer.skin_materials()}])


def match_player():
    """The match's kicker: the footballer below "Body", posed by the animation player's clips (the
    rig's poses), dressed by a SetSkin_Script in the equipped skin; Items holds the skin materials."""
    body = {"name": "Body", "position": [0.0, 0, 0.32], "euler": [0, 40, 0], "components": [],
            "children": footballer.rig(footballer.material_name(1), player="Player")}
    return {"name": "Player", "position": [-0.7, 0, -0.9], "euler": [0, 30, 0], "components": [
        {"type": "AnimationPlayer", "play_on_start": "idle",
         "clips": [{"name": "idle", "length": 2, "loop": True}, {"name": "shot", "length": 0.8, "loop": False}]},
        {"type": "SetSkin_Script", "playerob": ["Player/" + p for p in footballer.KIT_PARTS]}], "children": [body]}


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    robby(out)
    with scene.edit(out, "Match") as match:
        match.put(items(), before="Player")
        match.put(match_player())
    print("Robby and Match's kicker written below", out.root)


if __name__ == "__main__":
    main()
