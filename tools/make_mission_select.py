#!/usr/bin/env python3
"""Writes content/scenes/MissionSelect.yaml, the mission carousel: 25 cards in a row, each a
frame with its mission's portrait and number; change this script and run it again."""

from pathlib import Path

CARDS = 25
OUT = Path(__file__).resolve().parent.parent / "content" / "scenes" / "MissionSelect.yaml"


def card(i):
    n = i + 1
    return f"""      - name: "{i}"
        position: [{i}, 0, {i}]
        components:
          - BoxCollider: {{size: [1, 1.36, 0.06]}}
          - TapGesture: {{}}
          - PressGesture: {{}}
          - ReleaseGesture: {{}}
          - DetectTap: {{LoadingScreen: /Loading, flowViewScript: /Row, LoadingText: /LoadingText}}
        children:
          - name: Frame
            scale: [1, 1.36, 0.05]
            components:
              - MeshRenderer: {{mesh: box, color: [0.16, 0.19, 0.24]}}
          - name: Portrait
            position: [0, 0.13, -0.03]
            scale: [0.9, 1.0, 1]
            components:
              - MeshRenderer: {{mesh: quad, picture: portrait.{n:02d}}}
          - name: Number
            position: [0, -0.52, -0.03]
            scale: [0.72, 0.27, 1]
            components:
              - MeshRenderer: {{mesh: quad, picture: card.number.{n:02d}}}
"""


def scene():
    views = ", ".join(f"/Row/{i}" for i in range(CARDS))
    return f"""# Written by tools/make_mission_select.py: change the script and run it again.
# The mission carousel: the cards stand in a row in depth, the centred one nearest; drag the
# row, tap a card, or step with the arrows. The GUI uses the 480 x 320 layout that AdjustGUI
# scales.
entities:
  - name: Lighting
    children:
      - name: Key
        rotation: [10, 0, 0]
        components:
          - Light: {{type: directional, color: [1, 0.97, 0.92], intensity: 0.45}}
      - name: Sky
        components:
          - SceneLighting: {{ambient: [0.78, 0.78, 0.8], sky_top: [0.06, 0.08, 0.11], sky_bottom: [0.22, 0.27, 0.32]}}
  - name: View
    tag: MainCamera
    position: [0, 0.05, -3.4]
    components:
      - Camera: {{field_of_view: 50, near: 0.1, far: 200, clear: skybox}}
  - name: Row
    components:
      - FlowView:
          Views: [{views}]
          lock_level: /LockIcon
          LeftButton: button.arrow.left
          RightButton: button.arrow.right
          Mission_Number: /MissionNumber
          Mission_Selections: /Title
      - PanGesture: {{}}
      - DetectSimplePan: {{}}
    children:
      - name: DragArea
        position: [0, 0, 30]
        components:
          - BoxCollider: {{size: [400, 120, 0.1]}}
{"".join(card(i) for i in range(CARDS))}  - name: Title
    position: [0.5, 1, 2]
    components:
      - GUIText: {{pixel_offset: [0, -12], font_size: 20, anchor: upper_center, alignment: center}}
  - name: MissionNumber
    position: [0.5, 0, 2]
    components:
      - GUIText: {{pixel_offset: [0, 30], font_size: 16, anchor: middle_center, alignment: center}}
  - name: LockIcon
    position: [0.5, 0.5, 2]
    components:
      - GUITexture: {{picture: icon.lock, pixel_inset: [-22, -6, 44, 44], enabled: false}}
  - name: HomeButton
    position: [0, 1, 3]
    components:
      - GUITexture: {{picture: button.home, pixel_inset: [12, -56, 44, 44]}}
      - Button_Home: {{textureGlow: button.home.glow}}
      - ButtonPress: {{}}
  - name: Loading
    position: [0, 0, 8]
    components:
      - GUITexture: {{picture: loading, pixel_inset: [0, 0, 480, 320], enabled: false}}
  - name: LoadingText
    position: [0.5, 0.4, 9]
    components:
      - GUIText: {{font_size: 14, anchor: middle_center, alignment: center}}
  - prefab: prefabs/sound_player.yaml
  - name: AdjustGUI
    components:
      - AdjustGUI:
          TextureArray: [/LockIcon, /HomeButton, /Loading]
          TextArray1: [/MissionNumber, /LoadingText]
          BigFont1: DejaVuSans
          TextArray2: [/Title]
          BigFont2: DejaVuSans-Bold
"""


if __name__ == "__main__":
    OUT.write_text(scene(), encoding="utf-8")
