"""The widgets the game's screens are built from, as scene objects and components.

Widgets are laid out on the 720x1280 logical screen, origin bottom-left; offsets are from the centre of
the parent widget unless anchors say otherwise."""
from content.scene import obj

LANGUAGE_FONTS = ["UI_EN", "UI_KO", "UI_JA", "UI_ZH_HANS", "UI_ZH_HANT", "UI_FR", "UI_ES", "UI_DE", "UI_PT", "UI_RU"]


def place(kind, size, offset=(0, 0), anchor=(0.5, 0.5), depth=0, **fields):
    c = {"type": kind, "anchor_min": list(anchor), "anchor_max": list(anchor), "size": list(size),
         "offset": list(offset), "depth": depth}
    c.update(fields)
    return c


def full(kind, depth=0, **fields):
    """A widget filling its parent."""
    c = {"type": kind, "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0], "depth": depth}
    c.update(fields)
    return c


def sprite(size, offset=(0, 0), depth=0, color="#FFFFFF", image="", anchor=(0.5, 0.5)):
    return place("UISprite", size, offset, anchor, depth, color=color, image=image)


def label(size, offset, text, font_size, depth, color="#FFFFFF", font=None, align="Center", shrink=False,
          anchor=(0.5, 0.5)):
    c = place("UILabel", size, offset, anchor, depth, text=text, font_size=font_size, color=color,
              alignment=align)
    if font:
        c["font"] = font
    if shrink:
        c["overflow"] = "Shrink"
    return c


def row(n):
    """The label's text from row `n` of the language table (tables/language.csv)."""
    return {"type": "Language_Set_Csv", "CSVNUM": n}


def button(name, size, offset, color, depth, message, caption, caption_row=None, caption_size=36,
           caption_color="#FFFFFF", *, target, anchor=(0.5, 0.5)):
    """A button: its sprite, a caption (from the language table's `caption_row` when given), and the message
    `message` sent to the object `target` when it is clicked."""
    caption_components = [label((size[0] - 24, size[1] - 16), (0, 0), caption, caption_size, depth + 1,
                                color=caption_color, shrink=True)]
    if caption_row is not None:
        caption_components.append(row(caption_row))
    return obj(name, [sprite(size, offset, depth, color, "button", anchor), {"type": "UIControl"},
                      {"type": "UIButtonColor"},
                      {"type": "UIButtonMessage", "target": target, "functionName": message, "trigger": "OnClick"}],
               [obj("Caption", caption_components)])


def localisation():
    """The tables and the fonts of the ten languages, which every screen with texts needs."""
    return obj("Localisation", [
        {"type": "DataTableManager", "csv_Language": "tables/language.csv", "csv_Character": "tables/character.csv",
         "KR": True, "JP": True, "CN": True, "LANG_5": True, "LANG_6": True, "LANG_7": True, "LANG_8": True,
         "LANG_9": True, "LANG_10": True},
        {"type": "FontManager", "Font_UI": LANGUAGE_FONTS}])


def backdrop(dim="#FFFFFF"):
    """The start-up splash picture filling the screen, tinted by `dim`."""
    return obj("Backdrop", [full("UISprite", 0, color=dim, image="splash")])
