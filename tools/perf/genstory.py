#!/usr/bin/python3
"""Writes a story file in the game's format (assets/Resources/Texts/SceneNodeFile.xml) of
1 + 10·K nodes, for timing the reading and checking of stories far larger than the shipped one.

After the start node come, on each of the two story lines, K chapters of five nodes: a time
node, a character node (three lines, three choices), a second character node (three lines, two
choices), a second time node leading to the next chapter, and an ending. The first character
node's second choice has a draw that may lead to the ending; every node can be reached, and every
picture and clip named is one the game ships.

VARIANT "draws" has no history conditions. VARIANT "history" gives the first character node of
every other chapter a third choice that needs the chapter's own time node to have been played
(always so, so the number of ways through does not multiply): one such condition per 10 nodes.

usage: genstory.py K draws|history OUT.xml
"""
import sys

K, VARIANT, OUT = int(sys.argv[1]), sys.argv[2], sys.argv[3]
assert VARIANT in ("draws", "history")
HEAD = '<?xml version="1.0" encoding="utf-16"?>\n<SceneNodeFile xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n'
WHO = {0: "多尔万", 1: "老板"}
BG = ["Images/背景-面馆", "Images/背景-雨巷", "Images/背景-菜市场", "Images/背景-工地", "Images/背景-桥洞", "Images/背景-河边", "Images/背景-水管"]
FACE = ["平静", "担心", "惊讶", "开心"]
ENDBG = ["Images/结局-一家人", "Images/结局-门口", "Images/结局-空碗", "Images/结局-仓库", "Images/结局-报亭"]
ENDMUS = ["Music/结局-好", "Music/结局-温暖", "Music/结局-坏"]
TIMEMUS = ["Music/风声", "Music/翻页", "Music/雨声"]
NARR = "台风来临前的傍晚，梧桐巷早早安静了下来。巷口面馆的老板收好门口的桌椅，低头看了一眼墙角的小碗——第{}章。"
LINE = ["奇怪，芝麻每天这个点准到。第{}句", "那小馋猫，一顿饭都没落下过。第{}句", "风越刮越大，它能躲到哪儿去？第{}句"]


def btn(text, to1, rnd=None, pre=None, to3=0, music="Music/按钮"):
    return (f'    <ButtonNodes BtnText="{text}" BtnMusicPath="{music}" ExistPreIndex="{"true" if pre is not None else "false"}" '
            f'PreIndex="{pre if pre is not None else 0}" ToIndex1="{to1}" ExistIndex2Random="{"true" if rnd is not None else "false"}" '
            f'ToIndex1Random="{rnd if rnd is not None else -1}" ToIndex3="{to3}" />\n')


def char_node(i, line, k, buttons):
    s = f'  <SceneNodeList xsi:type="SceneCharacterNode" Index="{i}" MainCharacterNumber="{line}" BackgroundImagePath="{BG[k % len(BG)]}">\n'
    for j in range(3):
        s += f'    <CharacterNodes CharacterDialog="{LINE[j].format(i)}" CharacterBQPath="Images/表情-{WHO[line]}-{FACE[(k + j) % 4]}" />\n'
    return s + "".join(buttons) + "  </SceneNodeList>\n"


with open(OUT, "w", encoding="utf-8") as f:
    f.write(HEAD)
    f.write('  <SceneNodeList xsi:type="SceneStartNode" Index="0" MainCharacterNumber="-1" MusicPath="Music/开场">\n'
            '    <SelectCharacterImagePaths>Images/角色-多尔万</SelectCharacterImagePaths>\n'
            '    <SelectCharacterImagePaths>Images/角色-老板</SelectCharacterImagePaths>\n'
            '    <SelectCharacterDialogs>我是多尔万，住在桥洞下的老狗。这条街上每一根电线杆，我都闻过。</SelectCharacterDialogs>\n'
            '    <SelectCharacterDialogs>我是巷口面馆的老板。我天天喂的那只小黑猫，今晚没来吃饭。</SelectCharacterDialogs>\n'
            '    <SelectCharacterNames>多尔万</SelectCharacterNames>\n    <SelectCharacterNames>老板</SelectCharacterNames>\n'
            '    <SelectToIndexs>1</SelectToIndexs>\n    <SelectToIndexs>1</SelectToIndexs>\n'
            '    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>\n'
            '    <SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>\n  </SceneNodeList>\n')
    for line in (0, 1):
        for k in range(K):
            b = 1 + 5 * k
            last = k == K - 1
            f.write(f'  <SceneNodeList xsi:type="SceneTimeNode" Index="{b}" MainCharacterNumber="{line}" '
                    f'BackgroundMusicPath="{TIMEMUS[k % 3]}" DialogText="{NARR.format(k)}" ToNextIndex="{b + 1}" />\n')
            third = (btn("再想想", b + 2, pre=b, to3=b + 3) if VARIANT == "history" and k % 2 == 0
                     else btn("算了，明天再找", b + 4, music="Music/铃铛"))
            f.write(char_node(b + 1, line, k, [btn("去菜市场找找", b + 2), btn("去工地找找", b + 3, rnd=b + 4), third]))
            f.write(char_node(b + 2, line, k + 1, [btn("跟着它走", b + 3), btn("回店里去", b + 4)]))
            f.write(f'  <SceneNodeList xsi:type="SceneTimeNode" Index="{b + 3}" MainCharacterNumber="{line}" '
                    f'BackgroundMusicPath="Music/风声" DialogText="{NARR.format(k)}" ToNextIndex="{b + 4 if last else b + 5}" />\n')
            f.write(f'  <SceneNodeList xsi:type="SceneEndNode" Index="{b + 4}" MainCharacterNumber="{line}" '
                    f'CharacterImagePath="Images/表情-{WHO[line]}-平静" BackgroundImagePath="{ENDBG[k % 5]}" '
                    f'MusicPath="{ENDMUS[k % 3]}" EndDialog="【结局·第{k}章】天亮时，台风过去了。" />\n')
    f.write("</SceneNodeFile>\n")
