#!/usr/bin/env python3
"""Writes assets/scenes/gameplay.yaml: the gameplay scene with its sixteen levels.

The repetitive parts (start poses, trigger chains, pose containers) come from the
tables below; edit them here and run

    python3 tools/make_gameplay_scene.py

from the repository root (or anywhere: the output path is found from this file).
Only the standard library is needed.
"""

import json
import os
import re

LEVELS = 16

# Member per level (0 mother, 1 father, 2 daughter); the level director holds the same table.
MEMBER = [0, 1, 2, 1, 0, 0, 2, 0, 0, 1, 2, 0, 2, 1, 0, 2]
CHARACTERS = ["Mother", "Father", "Daughter"]

# Levels that take the car for part of the way: trigger 1 hands over to the car,
# triggers 2 and 3 are reached by the car, trigger 3 hands back to walking.
DRIVING = {3, 5, 7, 9}

# How each level's last trigger loads the result scene (3).
COMPLETION = ["direct", "wait3", "loading"]  # by level % 3

TRIGGERS_PER_LEVEL = 6
LEVEL_SPACING = 30.0  # metres between the levels' areas along Z
TRIGGER_SPACING = 6.0  # metres between a level's triggers along X

# One line of mission-bar text per level, shown when the first trigger is reached.
FIRST_STEP = [
    "Go to the kitchen",
    "Pick up the newspaper",
    "Go to the bathroom",
    "Walk to the car",
    "Open the fridge",
    "Walk to the car",
    "Take the school bag",
    "Walk to the car",
    "Collect the first toy",
    "Walk to the car",
    "Take the plant",
    "Get the iron",
    "Find the school bag",
    "Go to the kitchen",
    "Go to the main door",
    "Follow the marker",
]

GM = "GameManager"


# ---- a small YAML writer: block style for objects, flow style for components ----------

PLAIN = re.compile(r"^[A-Za-z_][A-Za-z0-9_./:-]*$")
RESERVED = {"true", "false", "yes", "no", "on", "off", "null", "~", "y", "n"}


def scalar(v):
    if v is None:
        return "~"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return repr(v)
    if PLAIN.match(v) and v.lower() not in RESERVED:
        return v
    return json.dumps(v, ensure_ascii=False)


def flow(v):
    if isinstance(v, dict):
        return "{ " + ", ".join(f"{k}: {flow(x)}" for k, x in v.items()) + " }"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(flow(x) for x in v) + "]"
    return scalar(v)


def is_event(v):
    return isinstance(v, list) and v and isinstance(v[0], dict)


def long_list(v):
    return isinstance(v, list) and v and isinstance(v[0], str) and len(flow(v)) > 80


def emit_component(c, pad, out):
    if not any(is_event(v) or long_list(v) for v in c.values()) and len(pad) + len(flow(c)) <= 110:
        out.append(f"{pad}- {flow(c)}")
        return
    first = True
    for k, v in c.items():
        lead = f"{pad}- " if first else f"{pad}  "
        first = False
        if is_event(v) or long_list(v):
            out.append(f"{lead}{k}:")
            for x in v:
                out.append(f"{pad}    - {flow(x)}")
        else:
            out.append(f"{lead}{k}: {flow(v)}")


def emit_object(o, pad, out):
    out.append(f"{pad}- name: {scalar(o['name'])}")
    inner = pad + "  "
    if "comment" in o:
        out.insert(len(out) - 1, f"{pad}# {o['comment']}")
    for key in ("tag", "active"):
        if key in o:
            out.append(f"{inner}{key}: {scalar(o[key])}")
    if "transform" in o:
        out.append(f"{inner}transform: {flow(o['transform'])}")
    if o.get("components"):
        out.append(f"{inner}components:")
        for c in o["components"]:
            emit_component(c, inner + "  ", out)
    if o.get("children"):
        out.append(f"{inner}children:")
        for ch in o["children"]:
            emit_object(ch, inner + "  ", out)


def obj(name, components=None, children=None, **kw):
    o = {"name": name}
    o.update(kw)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def call(op, arg=None, target=GM):
    """A binding; a bare operation name is one of the level director's."""
    b = {"target": target, "call": op if "." in op else "gameMan." + op}
    if arg is not None:
        b["arg"] = arg
    return b


def mesh(shape, size, material=None):
    """A built-in shape drawn with a material (the renderer's default colour without one)."""
    out = [{"type": "MeshFilter", "primitive": shape, "size": list(size)}]
    out.append({"type": "MeshRenderer", "material": material} if material else {"type": "MeshRenderer"})
    return out


WOOD = "materials/furniture_wood.yaml"


def task_bar(message, car=False):
    """Shows `message` on a mission bar. The bar's text child is hidden after each
    message and nothing in the level director shows it again, so the scene does."""
    bar = "UI/RccCanvas/TaskBar" if car else "UI/Canvas/Controls/TaskBar"
    return [call("SceneActions.show", bar + "/Message"), call("__updateTaskBAR__RCC" if car else "__updateTaskBAR", message)]


def rect(position=(0, 0), size=(200, 60), anchor=None):
    r = {"type": "RectTransform", "position": list(position), "size": list(size)}
    if anchor:
        r = {"type": "RectTransform", "anchor": list(anchor), "position": list(position), "size": list(size)}
    return r


def text(t, size=24, color=None):
    c = {"type": "Text", "text": t, "fontSize": size}
    if color:
        c["color"] = color
    return c


def button(label, on_click, position, size=(180, 60), color=(0.95, 0.95, 0.95, 0.9), **kw):
    """A labelled button; the object is named after the label without spaces."""
    return obj(label.replace(" ", ""), [rect(position, size), {"type": "Image", "color": list(color)},
                                        {"type": "Button", "onClick": on_click},
                                        text(label.removesuffix(" Button"), 22, [0.15, 0.15, 0.15, 1])], **kw)


def hold(b, key):
    """Makes a button an on-screen control that holds `key` while pressed."""
    b["components"].append({"type": "OnScreenControl", "key": key})
    return b


def skip_button():
    path = "UI/Canvas/Controls/SkipButton"
    b = button("Skip Button", [call("skipLevel"), call("RewardVideoAdCaller.CallRewardedVideo", target=path)],
               (-340, 320), (100, 60))
    b["components"].append({"type": "RewardVideoAdCaller", "OnWatchVideoSuccess": [call("__skipCurrLevel")]})
    return b


# ---- the scene -------------------------------------------------------------------------


def level_name(level):
    return f"Level_{level:02d}"


def character_path(level):
    return "Family/" + CHARACTERS[MEMBER[level]]


def trigger_path(level, k):
    return f"Triggers/{level_name(level)}/Trigger_{k}"


def trigger_events(level, k):
    """What trigger k of a level does when it is reached."""
    last = TRIGGERS_PER_LEVEL - 1
    me = trigger_path(level, k)
    hide_me = call("SceneActions.hide", me)
    if k == last:
        how = COMPLETION[level % 3]
        done = [call("__pauseTimer")] + task_bar("Well done!")
        if how == "direct":
            done.append(call("_gotoSceneOfBuiltIndex", 3))
        elif how == "wait3":
            done.append(call("_playInitialLevelStaartFaading"))
            done.append(call("_gotoSceneOfBuiltIndex_3secWait", 3))
        else:
            done.append(call("loading.load_screen", 3, target="LoadingScreen"))
        return done + [hide_me]
    ev = []
    if k == 0:
        ev += task_bar(FIRST_STEP[level]) + [call("_updateInfoTextInLevel", FIRST_STEP[level])]
        if level == 0:
            ev.append(call("__playInfoBtnTatorial"))
    elif level in DRIVING and k == 1:
        ev += [call("_changeCarPos", me + "/CarSpot"), call("enableRccControls", character_path(level)),
               *task_bar("Drive to the marker", car=True)]
    elif level in DRIVING and k == 3:
        ev += [call("__stopCarSpeed", "Car"), call("disableRccControls", character_path(level)),
               *task_bar("Park and walk on")]
    else:
        ev += task_bar(f"Task {k + 1} of {TRIGGERS_PER_LEVEL} done")
    # A few levels show off the world actions on their way.
    if level == 8 and k == 2:
        ev.append(call("_rotateObjectRightTween", "Environment/House/Cupboard"))
    if level == 10 and k == 3:
        ev.append(call("_activateDeactivateObjectsOnTrigger", 0))
    if level == 6 and k == 2:
        ev.append(call("_activateDeactivateObjectsOnTrigger", 2))
    return ev + [call("_activateNextTrigger"), hide_me]


def trigger(level, k):
    car_leg = level in DRIVING and k in (2, 3)
    comps = [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [2, 2, 2]},
        {"type": "TriggerEvents", "tag": "playerCar"} if car_leg else {"type": "TriggerEvents"},
        {"type": "NavMarker", "enabled": k == 0, "label": f"Task {k + 1}"},
    ]
    comps[1]["onEnter"] = trigger_events(level, k)
    children = [obj("Post", mesh("cylinder", (0.2, 2.5, 0.2), "materials/marker.yaml"),
                    transform={"position": [0, 1.25, 0]}),
                # A sign over the post that always faces the camera (a child, so turning it
                # leaves the trigger's box as it is).
                obj("Marker", mesh("box", (0.6, 0.6, 0.05), "materials/marker.yaml") + [{"type": "LookAtCamera"}],
                    transform={"position": [0, 2.8, 0]})]
    if level in DRIVING and k == 1:
        children.append(obj("CarSpot", transform={"position": [0, 0, -6.0]}))
    return obj(f"Trigger_{k}", comps, children, active=False,
               transform={"position": [TRIGGER_SPACING * (k + 1), 0, 0]})


def character(name):
    return obj(name, [
        {"type": "ThirdPersonInput", "camera": "Cameras/VthirdPersonCamera"},
        {"type": "CharacterMovement"},
        {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.5, 1.8, 0.5]},
        {"type": "Rigidbody"},
        {"type": "Animator", "controller": "animations/family_walk.yaml"},
    ], [obj("Body", mesh("cylinder", (0.5, 1.7, 0.5)), transform={"position": [0, 0.85, 0]})], active=False)


def game_manager():
    gm = {
        "type": "gameMan",
        "isTesting": False,
        "testingLevel": 0,
        "isTestingPos": False,
        "testingForcePos": "TestingForcePos",
        "playersArr": ["Family/" + c for c in CHARACTERS],
        "initialPosArr": [f"StartPoses/{level_name(l)}" for l in range(LEVELS)],
        "animatorControllersAnimRuntime": ["animations/family_walk.yaml", "animations/family_carry.yaml"],
        "userControlsInvector_UI": "UI/Canvas/Controls",
        "sprintBtn": "UI/Canvas/Controls/SprintButton",
        "actionBtn": "UI/Canvas/Controls/ActionButton",
        "VthirdPersonCamera": "Cameras/VthirdPersonCamera",
        "senstivitySlider": "UI/Canvas/Controls/SensitivitySlider",
        "invectorGameControler": "SceneController",
        "carPlayer": "Car",
        "rccCamera": "Car/RccCamera",
        "rccCanvas": "UI/RccCanvas",
        "enviroment": "Environment",
        "birdsFlock": "BirdsFlock",
        "aiCar": "AiCar",
        "triggers": [f"Triggers/{level_name(l)}" for l in range(LEVELS)],
        "activeDeactiveObjects": ["Environment/Props/PlantPot_Empty", "Environment/Props/PlantPot_Planted",
                                  "Environment/Props/Bag_Hall", "Environment/Props/Bag_Room"],
        "doorOpeningForcedPos": "DoorOpeningForcedPos",
        "inLevelForcePos": "InLevelForcePos",
        "directorTimelineMan": "Director",
        "timelineClipsArrLevelStart": [f"cutscenes/level_start_{i}.yaml" for i in range(6)],
        "timelineClipsArrInLevel": [f"cutscenes/in_level_{i}.yaml" for i in range(3)],
        "fader": "UI/Canvas/Fader",
        "fader2": "UI/Canvas/Fader2",
        "faderEndLevel": "UI/Canvas/FaderEndLevel",
        "fader_withoutTimelineStart": "UI/Canvas/FaderWithoutTimelineStart",
        "infoMainTask": "UI/Canvas/MainTaskPanel",
        "tatorialInfoHand": "UI/Canvas/Controls/TutorialHand",
        "taskBarLevel": "UI/Canvas/Controls/TaskBar",
        "RCC_taskBarLevel": "UI/RccCanvas/TaskBar",
        "infoTextTimeline": "UI/Canvas/infoTextTimeline",
        "infoTextTimeline2": "UI/Canvas/infoTextTimeline2",
        "infoInLevelText": "UI/Canvas/InfoPanel/InLevelText",
        "noInternetConnection_Vui": "UI/Canvas/Controls/NoInternet",
        "noInternetConnection_Rcc": "UI/RccCanvas/NoInternet",
        "soundon": "UI/Canvas/Controls/SoundOn",
        "soundoff": "UI/Canvas/Controls/SoundOff",
        "audioSourceBG": "BackgroundAudio",
        "randomConvoOne": "audio/conversation_1.wav",
        "randomConvoTwo": "audio/conversation_2.wav",
        "randomConvoThree": "audio/conversation_3.wav",
        "skyDay": "materials/sky_day.yaml",
        "skyGym": "materials/sky_gym.yaml",
    }
    return obj(GM, [gm, {"type": "AudioSource"}, {"type": "SceneActions"}],
               comment="The level director: every reference it needs. Its own AudioSource plays the clips.")


def ui():
    panel = (0.1, 0.1, 0.15, 0.85)
    controls = obj("Controls", [rect(size=(1280, 720))], [
        obj("TimerText", [rect((0, 320), (200, 50)), text("00:00", 36)]),
        obj("TaskBar", [rect((0, 250), (900, 60)),
                        {"type": "TweenAnimation", "id": "missonDisplay", "property": "alpha",
                         "from": [0, 0, 0], "to": [1, 0, 0], "duration": 0.4}],
            [obj("Message", [rect(size=(880, 50)), text("", 28)])]),
        # Held down with a finger or the mouse, they hold the sprint and action keys.
        hold(button("Sprint Button", [], (520, -260), (140, 140)), "sprint"),
        hold(button("Action Button", [], (520, -100), (140, 140)), "action"),
        obj("SensitivitySlider", [rect((440, 250), (300, 24)),
                                  {"type": "Slider", "minValue": 0.5, "maxValue": 6, "value": 3}]),
        button("Info Button", [call("invertInfoTextDisplay", "UI/Canvas/InfoPanel"),
                               call("__showSecondtatporialFirstLevel", "UI/Canvas/Controls/TutorialSecondHint")],
               (-580, 200), (80, 80)),
        button("Sound On", [call("____soundAllOn")], (580, 320), (80, 60), active=False),
        button("Sound Off", [call("____soundAllOff")], (580, 320), (80, 60)),
        button("Pause Button", [call("____TimeScaleZero"), call("__pauseTimer"),
                                call("SceneActions.show", "UI/Canvas/PausePanel")], (480, 320), (80, 60)),
        button("Replay Button", [call("restartGame")], (-580, 320), (100, 60)),
        # Resumes at the second in-level pose, from the trigger that is next now.
        button("Checkpoint Button", [call("_restartCurrentScene", 1)], (-460, 320), (100, 60)),
        # Arms the skip, then asks the ads relay for a rewarded ad; the reward grants it.
        skip_button(),
        obj("NoInternet", [rect((0, -300), (600, 50)), text("No internet connection", 26)], active=False),
        obj("TutorialHand", [rect((-520, 160), (80, 80)), {"type": "Image", "color": [1, 0.85, 0.6, 1]}],
            active=False),
        obj("TutorialSecondHint", [rect((-400, 200), (300, 60)), text("Tap again to hide the task", 20)],
            active=False),
    ], active=False)
    canvas = obj("Canvas", [{"type": "Canvas"}], [
        controls,
        obj("InfoPanel", [rect((-900, 0), (500, 300)), {"type": "Image", "color": list(panel)},
                          {"type": "TweenAnimation", "id": "forward", "property": "anchoredPosition",
                           "from": [-900, 0, 0], "to": [-380, 0, 0], "duration": 0.5},
                          {"type": "TweenAnimation", "id": "back", "property": "anchoredPosition",
                           "from": [-380, 0, 0], "to": [-900, 0, 0], "duration": 0.5}],
            [obj("InLevelText", [rect(size=(460, 260)), text("", 24)])]),
        obj("MainTaskPanel", [rect(size=(800, 300)), {"type": "Image", "color": list(panel)}], [
            obj("Heading", [rect((0, 100), (760, 50)), text("Your task", 36)]),
            # Filled with the level's own task from the catalogue when the panel opens.
            obj("Body", [rect((0, 0), (760, 120)), text("Follow the markers before the time runs out.", 26),
                         {"type": "MainTaskLabel"}]),
            button("Close", [call("SceneActions.hide", "UI/Canvas/MainTaskPanel")], (0, -110), (200, 60)),
        ], active=False),
        obj("PausePanel", [rect(size=(600, 400)), {"type": "Image", "color": list(panel)}], [
            button("Resume", [call("____TimeScaleOne"), call("__resumeTimer"),
                              call("SceneActions.hide", "UI/Canvas/PausePanel")], (0, 100), (300, 70)),
            button("Day Sky", [call("__setSkyBoxToDay")], (-160, 0), (260, 70)),
            button("Change Sky", [call("_changeSkyBox")], (160, 0), (260, 70)),
            button("Quit", [call("quitApp")], (0, -100), (300, 70)),
        ], active=False),
        obj("infoTextTimeline", [rect((0, -240), (1000, 60)), text(" ", 30),
                                 {"type": "TextTyping", "duration": 1.5}]),
        obj("infoTextTimeline2", [rect((0, -290), (1000, 60)), text("", 26),
                                  {"type": "TextTyping", "duration": 1.5}]),
        obj("Fader", [rect(size=(1280, 720)), {"type": "Image", "color": [0, 0, 0, 1]},
                      {"type": "Animator", "controller": "animations/fader.yaml"}]),
        obj("Fader2", [rect(size=(1280, 720)), {"type": "Image", "color": [0, 0, 0, 1]},
                       {"type": "Animator", "controller": "animations/fader.yaml"}], active=False),
        obj("FaderEndLevel", [rect(size=(1280, 720)), {"type": "Image", "color": [0, 0, 0, 1]},
                              {"type": "Animator", "controller": "animations/fader.yaml"}], active=False),
        # Switched on by the start-up of a level without a start cut-scene: it fades out by
        # itself and is gone 2.5 s later.
        obj("FaderWithoutTimelineStart", [
            rect(size=(1280, 720)), {"type": "CanvasGroup", "alpha": 1}, {"type": "Image", "color": [0, 0, 0, 1]},
            {"type": "TweenAnimation", "id": "fadeOut", "property": "alpha", "from": [1, 0, 0], "to": [0, 0, 0],
             "duration": 1.5, "ease": "inQuad"},
            {"type": "timelineEnvokers", "onTimelineStart": [
                call("TweenAnimation.play", target="UI/Canvas/FaderWithoutTimelineStart"),
                call("_disableGameobjAfetrTwoSec", "UI/Canvas/FaderWithoutTimelineStart")]}], active=False),
    ])
    rcc = obj("RccCanvas", [{"type": "Canvas"}], [
        obj("TimerText", [rect((0, 320), (200, 50)), text("00:00", 36)]),
        obj("TaskBar", [rect((0, 250), (900, 60)),
                        {"type": "TweenAnimation", "id": "missonDisplay", "property": "alpha",
                         "from": [0, 0, 0], "to": [1, 0, 0], "duration": 0.4}],
            [obj("Message", [rect(size=(880, 50)), text("", 28)])]),
        obj("NoInternet", [rect((0, -300), (600, 50)), text("No internet connection", 26)], active=False),
        # Pedals and steering: held, they hold the car's keys.
        hold(button("Gas Pedal", [], (540, -240), (120, 180), (0.3, 0.3, 0.3, 1)), "up"),
        hold(button("Brake Pedal", [], (380, -260), (120, 140), (0.3, 0.3, 0.3, 1)), "down"),
        hold(button("Steer Left", [], (-540, -250), (140, 140), (0.3, 0.3, 0.3, 1)), "left"),
        hold(button("Steer Right", [], (-380, -250), (140, 140), (0.3, 0.3, 0.3, 1)), "right"),
    ], active=False)
    loading = obj("LoadingCanvas", [{"type": "Canvas", "sortOrder": 20}], [
        obj("Panel", [rect(size=(1280, 720)), {"type": "Image", "color": [0.98, 0.86, 0.62, 1]}], [
            obj("Label", [rect((0, 60), (600, 60)), text("Loading...", 40)]),
            obj("Slider", [rect((0, -40), (700, 24)), {"type": "Slider", "minValue": 0, "maxValue": 1}]),
        ], active=False),
    ])
    return obj("UI", None, [canvas, rcc, loading])


def environment():
    door_tweens = [
        {"type": "TweenAnimation", "id": "right", "property": "rotation", "from": [0, 0, 0], "to": [0, -90, 0],
         "duration": 1},
        {"type": "TweenAnimation", "id": "left", "property": "rotation", "from": [0, 0, 0], "to": [0, 90, 0],
         "duration": 1},
        {"type": "TweenAnimation", "id": "reset", "property": "rotation", "from": [0, -90, 0], "to": [0, 0, 0],
         "duration": 1},
    ]
    door_action = [
        call("___rotateDoorRight", "Environment/House/FrontDoor"),
        call("_SetForcePositionDooropening", 0),
        call("GenericActionTrigger.set_enabled", False, target="Environment/House/DoorAction"),
        call("_enableTrigerDoorAfterTime", "Environment/House/DoorAction"),
    ]
    return obj("Environment", None, [
        obj("Ground", mesh("plane", (120, 1, 520)), transform={"position": [0, 0, 220.0]}),
        obj("House", None, [
            obj("FrontDoor", door_tweens + mesh("box", (1, 2.1, 0.1), WOOD), transform={"position": [-6, 0, -4]}),
            obj("DoorAction", [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [2, 2, 2]},
                               {"type": "GenericActionTrigger", "onPressAction": door_action}],
                transform={"position": [-6, 0, -6]}),
            obj("Cupboard", mesh("box", (1.2, 2, 0.6), WOOD), transform={"position": [-8, 0, 4], "rotation": [0, 90, 0]}),
            # The kitchen table and bench: merged into one mesh when the environment wakes.
            obj("Furniture", [{"type": "MeshFilter"}, {"type": "MeshRenderer"},
                              {"type": "MeshCombinerScript", "objectMaterial": "materials/furniture_wood.yaml"}], [
                # The pieces wear the merged mesh's material, so merging changes nothing to the eye.
                obj("Table", mesh("box", (1.6, 0.06, 0.9), WOOD), transform={"position": [0, 0.75, 0]}),
                *[obj(f"TableLeg_{i}", mesh("cylinder", (0.06, 0.72, 0.06), WOOD),
                      transform={"position": [x, 0.36, z]})
                  for i, (x, z) in enumerate([(-0.7, -0.38), (0.7, -0.38), (-0.7, 0.38), (0.7, 0.38)])],
                obj("Bench", mesh("box", (1.4, 0.46, 0.35), WOOD), transform={"position": [0, 0.23, 0.8]}),
            ], transform={"position": [-10, 0, -2], "rotation": [0, 90, 0]}),
            # A lamp the scene can switch with gameMan.invertMeshRenderer.
            obj("Lamp", mesh("sphere", (0.4, 0.4, 0.4)), transform={"position": [-8, 2.5, 0]}),
        ]),
        obj("Props", None, [
            obj("PlantPot_Empty", mesh("cylinder", (0.5, 0.5, 0.5), WOOD), transform={"position": [-12, 0.25, 2]}),
            obj("PlantPot_Planted", mesh("cylinder", (0.5, 1.2, 0.5), WOOD), active=False,
                transform={"position": [-12, 0.6, 2]}),
            obj("Bag_Hall", mesh("box", (0.4, 0.5, 0.2)), transform={"position": [-4, 0.25, 6]}),
            obj("Bag_Room", mesh("box", (0.4, 0.5, 0.2)), active=False, transform={"position": [-14, 0.25, 8]}),
        ]),
        obj("Waypoints", None, [
            obj(f"Waypoint_{i}", [
                {"type": "SphereCollider", "isTrigger": True, "radius": 2},
                {"type": "onTriggerEnter_INVOKERS", "nectInvokerToActivate": f"Environment/Waypoints/Waypoint_{i + 1}"
                 if i < 2 else "Environment/Waypoints/Waypoint_0"},
            ], active=i == 0, transform={"position": [-30.0, 0, 10.0 * i]}) for i in range(3)
        ]),
    ], active=False, comment="Switched on by every start path; the level art comes later.")


def cutscene_rigs():
    rigs = [obj(f"LevelStart{i}", active=False) for i in range(6)]
    rigs += [obj(f"InLevel{i}", active=False) for i in range(3)]
    return obj("Cutscenes", None, rigs, comment="Objects the cut-scenes switch on while they play.")


def poses(name, count, origin, step, comment):
    return obj(name, None, [
        obj(f"Pos_{i}", transform={"position": [origin[0] + step[0] * i, 0, origin[1] + step[1] * i],
                                   "rotation": [0, 90 * (i % 4), 0]}) for i in range(count)
    ], comment=comment)


def scene():
    objects = [
        game_manager(),
        obj("LevelTimer", [{"type": "levelTimer", "timerIsRunning": True, "timeText": "UI/Canvas/Controls/TimerText",
                            "Rcc_timeTex": "UI/RccCanvas/TimerText"}],
            comment="Runs from the scene start; the play set-up loads the level's countdown."),
        obj("SceneController", [{"type": "SceneController"}]),
        obj("Director", [{"type": "CutscenePlayer"}],
            comment="Plays the start and in-level cut-scenes; each start cut-scene's last key runs the play set-up."),
        obj("LoadingScreen", [{"type": "loading", "load": "UI/LoadingCanvas/Panel",
                               "slider": "UI/LoadingCanvas/Panel/Slider"}]),
        obj("BackgroundAudio", [{"type": "AudioSource", "loop": True, "volume": 0.5}]),
        obj("Music", [{"type": "gameMusicScript"},
                      {"type": "AudioSource", "clip": "audio/music_loop.wav", "loop": True, "playOnAwake": True,
                       "volume": 0.6}], tag="gameMusic",
            comment="Music for a level started on its own; the start-up scene's music wins when it came first."),
        obj("Cameras", None, [
            obj("VthirdPersonCamera", [{"type": "Camera"}, {"type": "ThirdPersonCamera"}], tag="MainCamera"),
        ]),
        obj("Family", None, [character(c) for c in CHARACTERS],
            comment="One character per family member; the level's play set-up switches its member on."),
        obj("Car", [{"type": "VehicleController"}, {"type": "BoxCollider", "center": [0, 0.75, 0],
                                                    "size": [1.8, 1.5, 4.2]}, {"type": "Rigidbody"}], [
            obj("Body", mesh("box", (1.8, 1.2, 4.2)), transform={"position": [0, 0.75, 0]}),
            # Rides with the car; its audio follows the sound setting.
            obj("RccCamera", [{"type": "Camera"},
                              {"type": "AudioSource", "clip": "audio/music_loop.wav", "loop": True,
                               "playOnAwake": True, "volume": 0.4}],
                tag="MainCamera", active=False, transform={"position": [0, 3, -7.0], "rotation": [15, 0, 0]}),
        ], tag="playerCar", transform={"position": [-20.0, 0, -20.0]}),
        environment(),
        obj("BirdsFlock", active=False),
        obj("AiCar", active=False),
        obj("StartPoses", None, [
            obj(level_name(l), transform={"position": [0, 0, LEVEL_SPACING * l]}) for l in range(LEVELS)
        ], comment="Where each level's character stands at a normal start."),
        poses("InLevelForcePos", 4, (-10.0, -10.0), (0, -5.0),
              "Poses inside the level; also where a checkpoint restart resumes."),
        poses("DoorOpeningForcedPos", 3, (-6.0, -7.0), (2.0, 0), "Where the character stands to open a door."),
        obj("TestingForcePos", transform={"position": [2.0, 0, 2.0]}),
        obj("Triggers", None, [
            obj(level_name(l), None, [trigger(l, k) for k in range(TRIGGERS_PER_LEVEL)],
                transform={"position": [0, 0, LEVEL_SPACING * l]}) for l in range(LEVELS)
        ], comment="The task-trigger chain of each level, in order."),
        cutscene_rigs(),
        ui(),
    ]
    out = [
        "# Gameplay scene (build index 2): the level director, the sixteen levels' poses and",
        "# trigger chains, the characters, the car and the level UI.",
        "# GENERATED by tools/make_gameplay_scene.py: edit that script and run",
        "#     python3 tools/make_gameplay_scene.py",
        "# instead of editing this file. Which control or trigger calls what: docs/scenes.md.",
        "# The scene's own sky is the day sky: the level's sky band darkens it just before the",
        "# start-up installs it again, so the band shows in the sky and not only in the light.",
        "render: { skybox: materials/sky_day.yaml, ambient: [1, 1, 1, 1] }",
        "objects:",
    ]
    for o in objects:
        emit_object(o, "  ", out)
    return "\n".join(out) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "scenes", "gameplay.yaml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(scene())
    print(f"wrote {os.path.relpath(path, root)}")


if __name__ == "__main__":
    main()
