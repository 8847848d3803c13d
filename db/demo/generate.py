#!/usr/bin/env python3
"""Demo admissions data for artadvisor: two fictional exam provinces' art admissions.

Writes SQL for the MariaDB client (scripts/demo-data loads it). The data set is deterministic: a
fixed seed drives every choice, so two runs print the same SQL. The home province (北京, rows
without an exam province, tracks 文科 and 理科) holds

  * about 200 fictional schools (zq_school) with their school-code rows (zq_school_child, a few
    codes with two rows) and a few research/teaching rows (zq_school_research_teaching);
  * about 3,000 admission plans (zq_school_major): mostly 美术类, also 体育类, 表演类 and 音乐类
    with their sub-categories, both subject tracks (文科, 理科), the batches 本科 / 本科A段 / 提前批,
    the admission rules and operator expressions the engine tells apart (and plans without them),
    some minimum scores;
  * the enrolment history of 2025 and 2024 (zq_history_major_enroll) with admission and control
    lines, plus rows the engine must ignore (admission line 0, no rule, year 2023);
  * the province control lines of 2024 to 2026 (zq_history_score_control_line).

The second province, 江苏 (3+1+2 tracks 物理类 and 历史类, composite scores, subject requirements and
院校专业组), comes from second_province.py: its rules (zq_province_rule), plans, three years of
history and control lines, all with exam_province "江苏". It draws from a random generator of its
own, so the home province's rows are the same with or without it.

Both provinces' score-to-rank tables (zq_score_rank: 北京's cultural and professional, 江苏's
composite, per year 2023 to 2026, track and art category) come from rank_tables.py: simulated
cohorts that hold the history's admission lines. They are drawn last, from generators of their
own, so every other row is the same with or without them.

Every row id starts with "demo-", so the loader can count and replace exactly these rows.

The history margins are drawn around what an ordinary student clears, so that a 美术类 student
with cultural 480, professional 228, English 100 and Chinese 100 gets majors in all four bands
(and a 物理类 student of 美术与设计类 in 江苏 with the same marks); `--check` shows the band counts
the engine will give the reference students.

Usage: generate.py            SQL on standard output (one transaction)
       generate.py --csv DIR  the yearly tables as CSV files for `artadvisor-admin import`:
                              DIR/plans.csv, DIR/history.csv, DIR/control-lines.csv,
                              DIR/ranks.csv, and the second province's in DIR/江苏/ (with its
                              province-rules.csv)
       generate.py --schools  SQL of the school tables only (what the CSV files do not hold)
       generate.py --summary  digest of the data set (stored in update_by of the rows; one line
                              "version" for the home province, one "province 江苏" for the
                              second; "ranks" the checksum of the rank tables, which have no
                              update_by: rank_tables.CHECKSUM_SQL computes it in the database),
                              then the number of demo rows per table
       generate.py --check    band counts of the reference students
       --home-only            with any of these: the home province alone, for a database without
                              the optional province columns and rule table
       --no-ranks             with any of these: no rank tables, for a database without the
                              optional zq_score_rank table
"""

import argparse
import csv
import os
import hashlib
import json
import math
import random
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import engine_check  # noqa: E402
import rank_tables  # noqa: E402
import second_province  # noqa: E402

SEED = 20260601
# The rank tables' generators, one per province.
RANK_SEEDS = {"北京": 20260603, "江苏": 20260604}
CREATED = "2025-12-01 09:00:00"
CREATED_BY = "demo"
ID_PREFIX = "demo-"
INSERT_BATCH = 500

# --- province control lines ---------------------------------------------------------------------
# (cultural, professional) per professional category, track and batch for the admission year
# 2026; earlier years sit a little lower. "提前批" has a line of its own only for 表演类 文科; every
# other early-batch plan is measured against the "本科A段" line.
LINES_2026 = {
    ("美术类", "文科"): {"本科": (430, 200), "本科A段": (455, 210)},
    ("美术类", "理科"): {"本科": (405, 200), "本科A段": (430, 210)},
    ("体育类", "文科"): {"本科": (400, 170), "本科A段": (425, 180)},
    ("体育类", "理科"): {"本科": (380, 170), "本科A段": (405, 180)},
    ("表演类", "文科"): {"本科": (420, 190), "本科A段": (445, 200), "提前批": (440, 215)},
    ("表演类", "理科"): {"本科": (400, 190), "本科A段": (425, 200)},
    ("音乐类", "文科"): {"本科": (415, 185), "本科A段": (440, 195)},
    ("音乐类", "理科"): {"本科": (395, 185), "本科A段": (420, 195)},
}
# subtracted from the 2026 line for the years before
LINE_SHIFT = {"2026": (0, 0), "2025": (5, 2), "2024": (10, 5), "2023": (15, 8)}

# --- majors -------------------------------------------------------------------------------------
# category -> sub-category -> [(major name, major code, popularity, main subject)]
CATALOG = {
    "美术类": {
        "美术学": [
            ("美术学", "130401", 1.10, ""),
            ("绘画", "130402", 1.00, ""),
            ("雕塑", "130403", 0.85, ""),
            ("摄影", "130404", 0.90, ""),
            ("书法学", "130405", 0.90, ""),
            ("中国画", "130406", 1.00, ""),
            ("实验艺术", "130407T", 0.85, ""),
        ],
        "设计学": [
            ("艺术设计学", "130501", 0.90, ""),
            ("视觉传达设计", "130502", 1.20, ""),
            ("环境设计", "130503", 1.10, ""),
            ("产品设计", "130504", 0.95, ""),
            ("服装与服饰设计", "130505", 0.90, ""),
            ("公共艺术", "130506", 0.80, ""),
            ("工艺美术", "130507", 0.80, ""),
            ("数字媒体艺术", "130508", 1.20, ""),
            ("艺术与科技", "130509", 0.90, ""),
        ],
        "戏剧与影视学": [
            ("动画", "130310", 1.10, ""),
            ("戏剧影视美术设计", "130307", 0.90, ""),
        ],
    },
    "体育类": {
        "体育学": [
            ("体育教育", "040201", 1.10, ""),
            ("运动训练", "040202K", 1.00, ""),
            ("社会体育指导与管理", "040203", 0.85, ""),
            ("运动康复", "040206T", 0.95, ""),
            ("休闲体育", "040207T", 0.80, ""),
        ],
    },
    "表演类": {
        "服装表演": [
            ("服装表演", "130301", 1.00, ""),
            ("表演(服装表演与模特)", "130301", 0.90, ""),
        ],
        "戏剧影视表演": [
            ("表演", "130301", 1.10, ""),
            ("戏剧影视表演", "130301", 1.00, ""),
            ("音乐剧", "130212T", 0.90, ""),
        ],
        "戏剧影视导演": [
            ("戏剧影视导演", "130306", 1.00, ""),
            ("广播电视编导", "130305", 1.05, ""),
        ],
    },
    "音乐类": {
        "音乐表演声乐": [("音乐表演(声乐)", "130201", 1.00, "声乐")],
        "音乐表演器乐": [
            ("音乐表演(器乐)", "130201", 0.95, "器乐"),
            ("音乐表演(钢琴)", "130201", 1.00, "钢琴"),
        ],
        "音乐教育": [
            ("音乐学", "130202", 1.00, ""),
            ("音乐教育", "130202", 1.05, ""),
        ],
    },
}

# category -> [(sub-category, major)]: every major of a category equally likely
MAJORS = {
    category: [(child, major) for child, majors in children.items() for major in majors]
    for category, children in CATALOG.items()
}

# --- admission rules and operator expressions ---------------------------------------------------
# (weight, private rule, private operator, public rule, public operator, short form)
# The engine reads the private pair. "文过专排" and "专过文排" without an expression get one from
# the engine; another rule without one gets the fixed 5.0; a plan without a private rule is left
# untouched; "文过专排主科" ends at 0; "综合分排序" and "专业分排序" take the default line test.
RULE_STYLES = [
    (34, "文过专排", "文*0.5+专*0.5", "文过专排", "文*0.5+专*0.5", "文专"),
    (12, "文过专排", "文*0.3+专*0.7", "文过专排", "文*0.3+专*0.7", "文专"),
    (12, "文过专排", "文*0+专*1", "文过专排", "文*0+专*1", "文专"),
    (12, "专过文排", "文*1+专*0", "专过文排", "文*1+专*0", "专文"),
    (8, "文线专排", "文*0+专*1", "文线专排", "文*0+专*1", "文线"),
    (6, "综合分排序", "文*0.4+专*0.6", "综合分排序", "文*0.4+专*0.6", "综合"),
    (5, "文过专排", "", "文过专排", "", "文专"),
    (3, "专过文排", "", "专过文排", "", "专文"),
    (2, "专业分排序", "", "专业分排序", "", "专排"),
    (4, "", "", "文过专排", "文*0.5+专*0.5", "文专"),
    (2, "文过专排主科", "文*0+专*1", "文过专排主科", "文*0+专*1", "主科"),
]
# What an ordinary applicant clears above the line, per unit of weight, in converted points: the
# history margins are this times the "heat" of the plan (heat 1: the reference student sits at
# the typical margin and gets about 75).
TYPICAL_MARGIN = {"本科": (45, 30), "本科A段": (25, 18), "提前批": (25, 18)}
ENGINE_OPERATOR = {"文过专排": "文*0+专*1", "专过文排": "文*1+专*0"}

# --- schools ------------------------------------------------------------------------------------
# Invented place names: the schools are fictional, so no real school gets made-up lines.
PLACE_NAMES = (
    "星澜 青禾 远帆 云溪 松风 竹韵 墨川 霁月 晴川 新柳 清岚 鹿鸣 鸿渐 逸林 明澈 "
    "朗峰 碧原 澄岚 望舒 羲和 瑶光 天枢 玉衡 北辰 南屏 西岭 东篱 秋水 夏禾 冬青 "
    "紫陌 青萍 白露 素心 听涛 曦林 云岫 星野 月泉 锦溪 松涛 苇川 棠溪 芷兰 柏岭"
).split()
PROVINCES = (
    "北京 天津 河北 山西 内蒙古 辽宁 吉林 黑龙江 上海 江苏 浙江 安徽 福建 江西 山东 "
    "河南 湖北 湖南 广东 广西 海南 重庆 四川 贵州 云南 陕西 甘肃 新疆"
).split()
# kind -> (weight, name suffixes, offered categories with their share of the school's plans)
SCHOOL_KINDS = {
    "综合": (18, ("大学", "学院"), {"美术类": 0.6, "音乐类": 0.15, "体育类": 0.15, "表演类": 0.1}),
    "师范": (12, ("师范大学", "师范学院"), {"美术类": 0.55, "音乐类": 0.25, "体育类": 0.2}),
    "艺术": (12, ("艺术学院",), {"美术类": 0.5, "表演类": 0.25, "音乐类": 0.25}),
    "美术": (6, ("美术学院",), {"美术类": 1.0}),
    "理工": (12, ("理工大学", "工业大学", "科技大学"), {"美术类": 1.0}),
    "传媒": (8, ("传媒学院", "影视学院"), {"表演类": 0.45, "美术类": 0.55}),
    "体育": (5, ("体育学院",), {"体育类": 0.85, "表演类": 0.15}),
    "科技": (27, ("科技学院", "工商学院", "文理学院", "应用技术学院"),
             {"美术类": 0.75, "音乐类": 0.1, "表演类": 0.15}),
}
SCHOOL_COUNT = 200
SPORTS_SCHOOL_CODES = ("6085", "6110", "6530")  # sports schools whose sports plans get 0
OTHER_SPECIAL_CODES = ("6065", "6050")  # comprehensive universities with a few sports plans
TWO_ROW_CODES = 4  # school codes that have two zq_school_child rows
RESEARCH_TEACHING_SCHOOLS = 24


def rule_style(rng):
    return rng.choices(RULE_STYLES, weights=[s[0] for s in RULE_STYLES])[0]


def line_of(category, track, batch, year):
    lines = LINES_2026[(category, track)]
    cultural, special = lines.get(batch) or lines["本科A段"]
    shift_c, shift_s = LINE_SHIFT[year]
    return cultural - shift_c, special - shift_s


def sql_value(value):
    if value is None:
        return "NULL"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        text = repr(round(value, 4))
        return text[:-2] if text.endswith(".0") else text
    return "'" + str(value).replace("\\", "\\\\").replace("'", "''") + "'"


def csv_value(value):
    """A cell as `artadvisor-admin import` reads it: numbers as SQL writes them, NULL empty."""
    if value is None:
        return ""
    if isinstance(value, (int, float)):
        return sql_value(value)
    return str(value)


# The CSV file of each yearly table, named for the import's data sets.
CSV_FILES = {
    "zq_school_major": "plans.csv",
    "zq_history_major_enroll": "history.csv",
    "zq_history_score_control_line": "control-lines.csv",
    rank_tables.TABLE: "ranks.csv",
}
SCHOOL_TABLES = ("zq_school", "zq_school_child", "zq_school_research_teaching")


def stamp_version(tables):
    """A digest of one province's rows, written into update_by of the rows that have one, so that
    the loader sees when the data in the database came from another version of this file. Each
    province has its own, so that adding one leaves the other's rows as they were."""
    digest = hashlib.sha256()
    for table, rows in tables:
        digest.update(table.encode())
        for row in rows:
            public = {k: v for k, v in row.items() if not k.startswith("_")}
            digest.update(json.dumps(public, ensure_ascii=False, sort_keys=True).encode())
    version = digest.hexdigest()[:12]
    for _, rows in tables:
        for row in rows:
            if "update_by" in row:
                row["update_by"] = f"demo-data {version}"
    return version


def csv_file(path, rows):
    """One table as a CSV file with a header of column names (UTF-8, no BOM)."""
    columns = [c for c in rows[0] if not c.startswith("_")]
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow(columns)
        for row in rows:
            writer.writerow([csv_value(row[c]) for c in columns])


class DemoData:
    """The home province's rows: the schools, and plans, history and control lines without an
    exam province."""

    def __init__(self, seed=SEED):
        self.rng = random.Random(seed)
        self.schools = []  # zq_school rows, plus private keys starting with "_"
        self.school_children = []
        self.research_teaching = []
        self.plans = []
        self.history = []
        self.control_lines = []
        self._build_schools()
        self._build_plans()
        self._build_history()
        self._build_control_lines()
        self.version = self._stamp_version()

    # --- schools ----------------------------------------------------------------------------
    def _school_codes(self):
        reserved = set(SPORTS_SCHOOL_CODES + OTHER_SPECIAL_CODES)
        pool = [str(c) for c in range(1001, 6999, 7) if str(c) not in reserved]
        codes = self.rng.sample(pool, SCHOOL_COUNT - len(reserved)) + sorted(reserved)
        return sorted(codes)

    def _build_schools(self):
        rng = self.rng
        used_names = set()
        kinds = list(SCHOOL_KINDS)
        kind_weights = [weight for weight, _, _ in SCHOOL_KINDS.values()]
        for number, code in enumerate(self._school_codes(), start=1):
            if code in SPORTS_SCHOOL_CODES:
                kind = "体育"
            elif code in OTHER_SPECIAL_CODES:
                kind = "综合"
            else:
                kind = rng.choices(kinds, weights=kind_weights)[0]
            suffixes = SCHOOL_KINDS[kind][1]
            independent = kind in ("综合", "师范", "理工") and rng.random() < 0.18
            private = kind == "科技" or (kind in ("艺术", "传媒") and rng.random() < 0.35)
            for _ in range(10000):
                name = rng.choice(PLACE_NAMES) + rng.choice(suffixes)
                if independent:
                    name += rng.choice(PLACE_NAMES) + "学院"
                if name not in used_names:
                    break
            else:
                raise RuntimeError("too few place names for the schools")
            used_names.add(name)
            if independent:
                nature, institution_type = "民办", "独立学院"
            elif private:
                nature, institution_type = "民办", "本科"
            else:
                nature = "公办"
                institution_type = "中外合作办学" if rng.random() < 0.04 else "本科"
            # How hard the school is to get into: a multiple of the typical margin.
            if nature == "民办":
                heat = rng.uniform(0.3, 0.9)
            elif rng.random() < 0.2:
                heat = rng.uniform(1.4, 2.6)
            else:
                heat = rng.uniform(0.6, 1.5)
            school_id = f"{ID_PREFIX}school-{number:04d}"
            self.schools.append(
                {
                    "id": school_id,
                    "school_name": name,
                    "school_icon": f"/static/school-icons/{school_id}.png",
                    "province": rng.choice(PROVINCES),
                    "school_nature": nature,
                    "institution_type": institution_type,
                    "_code": code,
                    "_kind": kind,
                    "_heat": heat,
                }
            )
        for number, school in enumerate(self.schools, start=1):
            self.school_children.append(
                {
                    "id": f"{ID_PREFIX}child-{number:04d}",
                    "school_id": school["id"],
                    "school_name": school["school_name"],
                    "school_code": school["_code"],
                }
            )
        # A school admitting on one code through two campuses: two rows share the code.
        for number, school in enumerate(rng.sample(self.schools, TWO_ROW_CODES), start=1):
            self.school_children.append(
                {
                    "id": f"{ID_PREFIX}child-campus-{number:02d}",
                    "school_id": school["id"],
                    "school_name": school["school_name"] + "(南校区)",
                    "school_code": school["_code"],
                }
            )
        public = [s for s in self.schools if s["school_nature"] == "公办"]
        for number, school in enumerate(rng.sample(public, RESEARCH_TEACHING_SCHOOLS), start=1):
            self.research_teaching.append(
                {"id": f"{ID_PREFIX}rt-{number:04d}", "school_id": school["id"]}
            )

    # --- admission plans --------------------------------------------------------------------
    def _batch_for(self, school, category):
        rng = self.rng
        if school["school_nature"] == "民办":
            return "本科"
        roll = rng.random()
        if school["_heat"] >= 1.4:
            return "本科A段" if roll < 0.7 else ("提前批" if roll < 0.85 else "本科")
        if category == "表演类" and roll < 0.25:
            return "提前批"
        return "本科A段" if roll < 0.3 else ("提前批" if roll < 0.35 else "本科")

    def _build_plans(self):
        rng = self.rng
        for school in self.schools:
            offered = SCHOOL_KINDS[school["_kind"]][2]
            style = rule_style(rng)  # most plans of a school follow one admission style
            plan_count = rng.randint(12, 22)
            if school["_code"] in OTHER_SPECIAL_CODES:
                offered = dict(offered, 体育类=0.3)
            wanted = []
            for category, share in offered.items():
                wanted += [category] * max(1, round(plan_count * share))
            seen = set()
            for category in wanted:
                child, (name, code, popularity, main_subject) = rng.choice(MAJORS[category])
                track = "文科" if rng.random() < 0.6 else "理科"
                batch = self._batch_for(school, category)
                key = (name, track, batch)
                if key in seen:
                    continue
                seen.add(key)
                plan_style = style if rng.random() < 0.85 else rule_style(rng)
                self._add_plan(school, category, child, name, code, popularity, main_subject,
                               track, batch, plan_style)

    def _add_plan(self, school, category, child, name, code, popularity, main_subject, track,
                  batch, style):
        rng = self.rng
        number = len(self.plans) + 1
        _, rule, operator, public_rule, public_operator, short = style
        cultural_line, special_line = line_of(category, track, batch, "2026")
        private = school["school_nature"] == "民办"
        tuition = rng.choice((16000, 22000, 26000) if private else (6000, 8000, 10000))
        english_min = rng.choice((90, 100, 110, 120)) if rng.random() < 0.08 else 0
        cultural_min = rng.choice((450, 480, 500)) if rng.random() < 0.05 else 0
        chinese_min = rng.choice((90, 100)) if rng.random() < 0.04 else 0
        professional_min = rng.choice((210, 220, 230)) if rng.random() < 0.04 else 0
        limitation = ""
        if child == "服装表演":
            limitation = "身高要求: 男生180cm以上, 女生170cm以上"
        elif category == "美术类" and rng.random() < 0.05:
            limitation = "色盲色弱者不予录取"
        self.plans.append(
            {
                "id": f"{ID_PREFIX}plan-{number:05d}",
                "school_code": school["_code"],
                "school_name": school["school_name"],
                "major_code": code,
                "major_name": name,
                "major_type": category,
                "major_type_child": child,
                "main_subjects": main_subject,
                "enrollment_code": f"{school['_code']}{number % 100:02d}",
                "category": track,
                "batch": batch,
                "tuition": f"{tuition}元/年",
                "plan_num": rng.randint(2, 60),
                "detail": "中外合作办学" if school["institution_type"] == "中外合作办学" else "",
                "semester": "4",
                "create_by": CREATED_BY,
                "create_time": CREATED,
                "update_by": "",
                "update_time": CREATED,
                "rules_enroll_probability_sx": short,
                "rules_enroll_probability": public_rule,
                "probability_operator": public_operator,
                "cultural_control_line": float(cultural_line),
                "special_control_line": float(special_line),
                "check_master": "",
                "limitation": limitation,
                "professional_score_limitation": float(professional_min),
                "english_score_limitation": float(english_min),
                "chinese_score_limitation": float(chinese_min),
                "cultural_score_limitation": float(cultural_min),
                "kslx": "校考" if batch == "提前批" else "统考",
                "private_probability_operator": operator,
                "private_rules_enroll_probability": rule,
                "state": "0" if rng.random() < 0.005 else "1",  # a few withdrawn plans
                # how far above the line its admitted applicants were, in typical margins
                "_heat": school["_heat"] * popularity * math.exp(rng.gauss(0, 0.12)),
            }
        )

    # --- enrolment history ------------------------------------------------------------------
    def _history_row(self, plan, year, operator, rule, margin):
        number = len(self.history) + 1
        cultural_line, special_line = line_of(plan["major_type"], plan["category"], plan["batch"],
                                              year)
        # A year without an expression still had a line: the cultural one.
        control = engine_check.convert_into_score(cultural_line, special_line,
                                                  operator or "文*1+专*0")
        admission = round(control + margin, 1) if margin is not None else 0.0
        enrolled = max(1, plan["plan_num"] + self.rng.randint(-3, 3))
        return {
            "id": f"{ID_PREFIX}hist-{number:05d}",
            "school_code": plan["school_code"],
            "school_name": plan["school_name"],
            "institution_code": plan["school_code"],
            "major_code": plan["major_code"],
            "major_name": plan["major_name"],
            "major_type": plan["major_type"],
            "enrollment_code": plan["enrollment_code"],
            "category": plan["category"],
            "year": year,
            "enroll_num": enrolled,
            "score_line_difference": round(admission - control, 1) if admission else 0.0,
            "create_by": CREATED_BY,
            "create_time": CREATED,
            "update_by": "",
            "update_time": CREATED,
            "sys_org_code": "",
            "detail": "",
            "rules_enroll_probability": rule,
            "control_line": control,
            "admission_line": admission,
            "probability_operator": operator,
            "batch": plan["batch"],
            "one_volunteer_admission_num": max(0, enrolled - self.rng.randint(0, 4)),
            "admission_num": enrolled,
            "actual_pitcher_num": enrolled * self.rng.randint(2, 12),
            "check_master": "",
            "major_type_child": plan["major_type_child"],
            "main_subjects": plan["main_subjects"],
            "tuition": plan["tuition"],
        }

    def _build_history(self):
        rng = self.rng
        for plan in self.plans:
            if rng.random() < 0.04:
                continue  # a new major: no history, so the engine gives it 0
            rule = plan["private_rules_enroll_probability"] or plan["rules_enroll_probability"]
            # the expression the plan was ranked by: its own, the one its rule implies, or the
            # public one when it has no private rule
            if plan["private_probability_operator"]:
                operator = plan["private_probability_operator"]
            elif plan["private_rules_enroll_probability"]:
                operator = ENGINE_OPERATOR.get(rule, "")
            else:
                operator = plan["probability_operator"]
            cultural_w, professional_w = engine_check.operator_weights(operator or "文*1+专*0")
            typical_c, typical_p = TYPICAL_MARGIN[plan["batch"]]
            margin = plan["_heat"] * (cultural_w * typical_c + professional_w * typical_p)
            drift = rng.uniform(-0.12, 0.12)
            self.history.append(
                self._history_row(plan, "2025", operator, rule, margin * (1 + drift))
            )
            roll = rng.random()
            if roll < 0.05:
                continue  # admitted for the first time in 2025
            if roll < 0.13:
                # 2024 ranked by another expression: only 2025 counts for the engine
                older = "文*0.4+专*0.6" if operator != "文*0.4+专*0.6" else "文*0.5+专*0.5"
                self.history.append(self._history_row(plan, "2024", older, rule, margin))
            elif roll < 0.145:
                # line not published: the engine ignores a row with admission line 0
                self.history.append(self._history_row(plan, "2024", operator, rule, None))
            elif roll < 0.155:
                # rule unknown for that year: the engine ignores it
                self.history.append(self._history_row(plan, "2024", operator, None, margin))
            else:
                self.history.append(
                    self._history_row(plan, "2024", operator, rule, margin * (1 - drift))
                )
            if rng.random() < 0.03:
                # older years are kept in the table but outside the engine's two years
                self.history.append(self._history_row(plan, "2023", operator, rule, margin))

    # --- control lines ----------------------------------------------------------------------
    def _build_control_lines(self):
        number = 0
        for year in ("2026", "2025", "2024"):
            for (category, track), batches in LINES_2026.items():
                for batch in batches:
                    number += 1
                    cultural, special = line_of(category, track, batch, year)
                    self.control_lines.append(
                        {
                            "id": f"{ID_PREFIX}line-{number:04d}",
                            "year": year,
                            "professional_category": category,
                            "category": track,
                            "batch": batch,
                            "cultural_score": float(cultural),
                            "special_score": float(special),
                            "create_by": CREATED_BY,
                            "create_time": CREATED,
                            "update_by": "",
                            "update_time": CREATED,
                        }
                    )

    def _stamp_version(self):
        return stamp_version(self.tables())

    # --- output -----------------------------------------------------------------------------
    def tables(self):
        """(table, rows) in load order."""
        return [
            ("zq_school", self.schools),
            ("zq_school_child", self.school_children),
            ("zq_school_research_teaching", self.research_teaching),
            ("zq_school_major", self.plans),
            ("zq_history_major_enroll", self.history),
            ("zq_history_score_control_line", self.control_lines),
        ]


class SecondProvinceData(second_province.SecondProvince):
    """The second province over the home province's schools, with its own random generator
    (made after the home province's rows are drawn) and its own version."""

    def __init__(self, home):
        super().__init__(home.schools, random.Random(second_province.SEED), CREATED, CREATED_BY)
        self.province = second_province.PROVINCE
        self.version = stamp_version(self.tables())


# Students of a cohort per (art category, track) of each province.
HOME_COHORTS = {
    ("美术类", "文科"): 4200, ("美术类", "理科"): 2600,
    ("体育类", "文科"): 1800, ("体育类", "理科"): 2400,
    ("表演类", "文科"): 2000, ("表演类", "理科"): 1300,
    ("音乐类", "文科"): 1900, ("音乐类", "理科"): 1300,
}
SECOND_COHORTS = {
    ("美术与设计类", "物理类"): 3500, ("美术与设计类", "历史类"): 6000,
    ("音乐类", "物理类"): 1400, ("音乐类", "历史类"): 2400,
    ("舞蹈类", "物理类"): 1000, ("舞蹈类", "历史类"): 1500,
    ("表演类", "物理类"): 1000, ("表演类", "历史类"): 1600,
    ("播音与主持类", "物理类"): 1500, ("播音与主持类", "历史类"): 2600,
    ("书法类", "物理类"): 800, ("书法类", "历史类"): 1200,
}


def home_rank_tables(home):
    """北京's tables: rows without an exam province are its rows, the tables name it."""
    province = engine_check.HOME_PROVINCE
    return rank_tables.Cohorts(
        province, ID_PREFIX, random.Random(RANK_SEEDS[province]), HOME_COHORTS,
        lambda category, track, year: line_of(category, track, "本科", year),
        (rank_tables.KIND_CULTURAL, rank_tables.KIND_PROFESSIONAL), home.history)


def second_rank_tables(second):
    return rank_tables.Cohorts(
        second.province, second_province.ID_PREFIX, random.Random(RANK_SEEDS[second.province]),
        SECOND_COHORTS,
        lambda category, track, year: second_province.line_of(category, track, "本科", year),
        (rank_tables.KIND_COMPOSITE,), second.history,
        lambda year, category, cultural, professional: rank_tables.service_composite(
            cultural, professional, second.rule(year, category)))


class DemoSet:
    """The home province, and the second one unless `home_only`; their rank tables unless
    `no_ranks`."""

    def __init__(self, home_only=False, no_ranks=False):
        self.home = DemoData()
        self.second = None if home_only else SecondProvinceData(self.home)
        # Drawn after every other row, so that those are the same with or without them.
        self.ranks = {}  # province data -> its rank_tables.Cohorts
        if not no_ranks:
            self.ranks[self.home] = home_rank_tables(self.home)
            if self.second:
                self.ranks[self.second] = second_rank_tables(self.second)

    def provinces(self):
        return [self.home] + ([self.second] if self.second else [])

    def tables_of(self, province):
        """(table, rows) of one province in load order, its rank tables last."""
        ranks = self.ranks.get(province)
        return province.tables() + ([(rank_tables.TABLE, ranks.rows)] if ranks else [])

    def ranks_checksum(self):
        digest = 0
        for ranks in self.ranks.values():
            digest ^= ranks.checksum()
        return digest

    def row_counts(self):
        """(table, demo rows) in the order the SQL deletes them."""
        counts = {}
        for province in self.provinces():
            for table, rows in self.tables_of(province):
                counts[table] = counts.get(table, 0) + len(rows)
        return list(counts.items())

    def write_csv(self, directory):
        """The yearly tables as CSV files; the second province's (with its rules) in a directory
        named for it, since their header has the province columns."""
        os.makedirs(directory, exist_ok=True)
        for table, rows in self.tables_of(self.home):
            if table in CSV_FILES:
                csv_file(os.path.join(directory, CSV_FILES[table]), rows)
        if self.second:
            subdirectory = os.path.join(directory, self.second.province)
            os.makedirs(subdirectory, exist_ok=True)
            for table, rows in self.tables_of(self.second):
                name = CSV_FILES.get(table, "province-rules.csv")
                csv_file(os.path.join(subdirectory, name), rows)

    def write_sql(self, out, only=None):
        out.write("-- artadvisor demo data (db/demo/generate.py); replaces every 'demo-' row.\n")
        out.write("SET NAMES utf8mb4;\nSTART TRANSACTION;\n")
        for table, _ in self.row_counts():
            if only is None or table in only:
                out.write(f"DELETE FROM `{table}` WHERE id LIKE '{ID_PREFIX}%';\n")
        for province in self.provinces():
            for table, rows in self.tables_of(province):
                if (only is None or table in only) and rows:
                    write_inserts(out, table, rows)
        out.write("COMMIT;\n")


def write_inserts(out, table, rows):
    columns = [c for c in rows[0] if not c.startswith("_")]
    head = f"INSERT INTO `{table}` (" + ", ".join(f"`{c}`" for c in columns) + ") VALUES\n"
    for start in range(0, len(rows), INSERT_BATCH):
        batch = rows[start : start + INSERT_BATCH]
        values = ",\n".join(
            "(" + ", ".join(sql_value(r[c]) for c in columns) + ")" for r in batch
        )
        out.write(head + values + ";\n")


REFERENCE_STUDENTS = (
    {"category": "美术类", "track": "文科", "cultural": 480, "professional": 228, "english": 100},
    {"category": "美术类", "track": "理科", "cultural": 460, "professional": 230, "english": 105},
    {"category": "体育类", "track": "文科", "cultural": 450, "professional": 200, "english": 90},
    {"category": "表演类", "track": "文科", "cultural": 470, "professional": 220, "english": 95},
)
# The second province's students name it and their two 再选 subjects.
SECOND_PROVINCE_STUDENTS = (
    {"province": "江苏", "category": "美术与设计类", "track": "物理类", "subjects": ["化学", "地理"],
     "cultural": 480, "professional": 228, "english": 100},
    {"province": "江苏", "category": "美术与设计类", "track": "历史类", "subjects": ["思想政治", "地理"],
     "cultural": 480, "professional": 228, "english": 100},
    {"province": "江苏", "category": "播音与主持类", "track": "历史类", "subjects": ["思想政治", "地理"],
     "cultural": 500, "professional": 215, "english": 110},
)


def print_check(data):
    plans, history, lines, rules = [], [], [], []
    for province in data.provinces():
        plans += province.plans
        history += province.history
        lines += province.control_lines
        rules += getattr(province, "rules", [])
    students = REFERENCE_STUDENTS + (SECOND_PROVINCE_STUDENTS if data.second else ())
    for student in students:
        counts, total = engine_check.band_counts(plans, history, lines, student, rules)
        bands = ", ".join(f"{word} {counts[key]}" for key, word in engine_check.BANDS)
        who = f"{student['category']} {student['track']}"
        if "province" in student:
            rule = next(r for r in rules if r["province"] == student["province"]
                        and r["year"] == engine_check.CONTROL_LINE_YEAR
                        and r["major_type"] == student["category"])
            composite = engine_check.composite_score(student["cultural"],
                                                     student["professional"], rule)
            who = (f"{student['province']} {who} {'+'.join(student['subjects'])} "
                   f"(综合分 {composite:g})")
        print(f"{who} 文化{student['cultural']} 专业{student['professional']} "
              f"英语{student['english']}: {total} candidates: {bands}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--summary", action="store_true", help="data digest and rows per table")
    group.add_argument("--check", action="store_true", help="band counts of reference students")
    group.add_argument("--csv", metavar="DIR", help="write the yearly tables as CSV files to DIR")
    group.add_argument("--schools", action="store_true", help="SQL of the school tables only")
    parser.add_argument("--home-only", action="store_true",
                        help="the home province alone (no optional province columns needed)")
    parser.add_argument("--no-ranks", action="store_true",
                        help="no rank tables (no optional zq_score_rank table needed)")
    args = parser.parse_args()

    data = DemoSet(home_only=args.home_only, no_ranks=args.no_ranks)
    if args.summary:
        print("version", data.home.version)
        if data.second:
            print("province", data.second.province, data.second.version)
        if data.ranks:
            print("ranks", data.ranks_checksum())
        for table, count in data.row_counts():
            print(table, count)
    elif args.check:
        print_check(data)
    elif args.csv:
        data.write_csv(args.csv)
    elif args.schools:
        data.write_sql(sys.stdout, only=SCHOOL_TABLES)
    else:
        data.write_sql(sys.stdout)


if __name__ == "__main__":
    main()
