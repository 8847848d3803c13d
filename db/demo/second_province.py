"""The demo's second exam province, 江苏, admitting art students under the 3+1+2 tracks.

Its rows live in the same tables as the home province's, told apart by `exam_province` "江苏":

  * the province's rules (zq_province_rule) of 2023 to 2026, one per art category: the composite
    score (综合分) of culture and the professional score, its rounding and tie-breaks, forms of
    院校专业组 under 平行志愿;
  * admission plans of the new categories (美术与设计类, 音乐类, 舞蹈类, 表演类, 播音与主持类,
    书法类) at many of the demo schools, on the tracks 物理类 and 历史类, each with a subject
    requirement and the code of its 院校专业组; they rank on the composite score (rule "综合分",
    no operator expression);
  * the enrolment history of 2023 to 2025, its lines already on the composite scale as the
    province publishes them, and the province control lines of 2024 to 2026.

The margins are drawn around what an ordinary student clears, as for the home province: a 物理类
student of 美术与设计类 with culture 480 and professional 228 (composite 525) gets majors in all
four bands. The rows take their own random generator, so the home province's rows do not move.
"""

import math

import engine_check

PROVINCE = "江苏"
SEED = 20260602
ID_PREFIX = "demo-js-"
TRACK_SYSTEM = "3+1+2"
TRACKS = ("物理类", "历史类")
RULE_YEARS = ("2026", "2025", "2024", "2023")
LINE_YEARS = ("2026", "2025", "2024")
COMPOSITE_RULE = "综合分"

# --- the province's rules -----------------------------------------------------------------------
# category -> (culture weight, professional weight, rounding digits, tie-break order). 播音与主持
# keeps a higher share of culture; 美术与设计类 publishes its composite to two decimals.
FORMULAS = {
    "美术与设计类": (0.5, 0.5, 2, "文化,专业,语文,外语"),
    "音乐类": (0.5, 0.5, 0, "专业,文化,语文,外语"),
    "舞蹈类": (0.5, 0.5, 0, "专业,文化,语文,外语"),
    "表演类": (0.5, 0.5, 0, "专业,文化,语文,外语"),
    "播音与主持类": (0.7, 0.3, 0, "文化,专业,语文,外语"),
    "书法类": (0.5, 0.5, 0, "文化,专业,语文,外语"),
}
CULTURE_FULL = 750.0
PROFESSIONAL_FULL = 300.0
SCALE_TO = 750.0
FORM_UNIT = "院校专业组"
MAX_ENTRIES = 40
FORM_RULE = "平行"

# --- control lines ------------------------------------------------------------------------------
# (culture, professional) of 2026 per category and track; 提前批 (schools with an examination of
# their own) has lines of its own. Earlier years sit a little lower.
LINES_2026 = {
    ("美术与设计类", "物理类"): {"本科": (400, 190), "提前批": (425, 205)},
    ("美术与设计类", "历史类"): {"本科": (415, 190), "提前批": (440, 205)},
    ("音乐类", "物理类"): {"本科": (380, 180), "提前批": (405, 195)},
    ("音乐类", "历史类"): {"本科": (395, 180), "提前批": (420, 195)},
    ("舞蹈类", "物理类"): {"本科": (360, 175), "提前批": (385, 190)},
    ("舞蹈类", "历史类"): {"本科": (375, 175), "提前批": (400, 190)},
    ("表演类", "物理类"): {"本科": (390, 185), "提前批": (415, 200)},
    ("表演类", "历史类"): {"本科": (405, 185), "提前批": (430, 200)},
    ("播音与主持类", "物理类"): {"本科": (430, 190), "提前批": (455, 205)},
    ("播音与主持类", "历史类"): {"本科": (445, 190), "提前批": (470, 205)},
    ("书法类", "物理类"): {"本科": (395, 185), "提前批": (420, 200)},
    ("书法类", "历史类"): {"本科": (410, 185), "提前批": (435, 200)},
}
LINE_SHIFT = {"2026": (0, 0), "2025": (6, 3), "2024": (12, 5), "2023": (16, 8)}

# --- majors -------------------------------------------------------------------------------------
# category -> sub-category -> [(major name, major code, popularity, main subject)]; 音乐类 and
# 表演类 keep the sub-categories a score names.
CATALOG = {
    "美术与设计类": {
        "美术学": [
            ("美术学", "130401", 1.10, ""),
            ("绘画", "130402", 1.00, ""),
            ("雕塑", "130403", 0.85, ""),
            ("摄影", "130404", 0.90, ""),
            ("中国画", "130406", 1.00, ""),
        ],
        "设计学": [
            ("视觉传达设计", "130502", 1.20, ""),
            ("环境设计", "130503", 1.10, ""),
            ("产品设计", "130504", 0.95, ""),
            ("服装与服饰设计", "130505", 0.90, ""),
            ("数字媒体艺术", "130508", 1.20, ""),
            ("工艺美术", "130507", 0.80, ""),
        ],
        "戏剧与影视学": [("动画", "130310", 1.10, "")],
    },
    "音乐类": {
        "音乐表演声乐": [("音乐表演(声乐)", "130201", 1.00, "声乐")],
        "音乐表演器乐": [("音乐表演(器乐)", "130201", 0.95, "器乐")],
        "音乐教育": [("音乐学", "130202", 1.00, ""), ("音乐教育", "130202", 1.05, "")],
    },
    "舞蹈类": {
        "舞蹈": [
            ("舞蹈表演", "130204", 1.00, ""),
            ("舞蹈学", "130205", 1.00, ""),
            ("舞蹈编导", "130206", 0.95, ""),
        ],
    },
    "表演类": {
        "服装表演": [("服装表演", "130301", 1.00, "")],
        "戏剧影视表演": [("表演", "130301", 1.10, ""), ("戏剧影视表演", "130301", 1.00, "")],
        "戏剧影视导演": [("广播电视编导", "130305", 1.05, "")],
    },
    "播音与主持类": {
        "播音与主持": [
            ("播音与主持艺术", "130309", 1.10, ""),
            ("播音与主持艺术(双语播音)", "130309", 0.90, ""),
        ],
    },
    "书法类": {"书法": [("书法学", "130405", 1.00, "")]},
}
MAJORS = {
    category: [(child, major) for child, majors in children.items() for major in majors]
    for category, children in CATALOG.items()
}
# school kind -> categories it offers here with their share of its plans
OFFERED = {
    "综合": {"美术与设计类": 0.6, "音乐类": 0.15, "播音与主持类": 0.15, "书法类": 0.1},
    "师范": {"美术与设计类": 0.45, "音乐类": 0.25, "舞蹈类": 0.1, "书法类": 0.2},
    "艺术": {"美术与设计类": 0.35, "音乐类": 0.2, "舞蹈类": 0.15, "表演类": 0.15,
             "播音与主持类": 0.15},
    "美术": {"美术与设计类": 0.85, "书法类": 0.15},
    "理工": {"美术与设计类": 1.0},
    "传媒": {"美术与设计类": 0.4, "播音与主持类": 0.35, "表演类": 0.25},
    "体育": {"舞蹈类": 1.0},
    "科技": {"美术与设计类": 0.75, "音乐类": 0.1, "播音与主持类": 0.15},
}
SCHOOL_SHARE = 0.6  # of the demo schools admitting here
HISTORY_TRACK_SHARE = 0.65  # most art students here take 历史 first

# (weight, requirement) per track; art plans mostly accept any subjects
REQUIREMENTS = {
    "物理类": [(62, "不限"), (10, "物理"), (8, "物理+化学"), (10, "化学或生物"),
              (5, "思想政治"), (5, "物理+生物")],
    "历史类": [(65, "不限"), (12, "历史"), (10, "思想政治"), (6, "历史+思想政治"),
              (4, "化学或生物"), (3, "地理")],
}

# What an ordinary applicant clears above the line, in (culture, professional) points; the history
# margins are this, made composite, times the heat of the plan.
TYPICAL_MARGIN = {"本科": (85, 40), "提前批": (50, 24)}
# A few 2024 rows were ranked by an expression of their own (not on the composite scale): the
# engine does not count them.
OLD_OPERATOR = "文*0.5+专*0.5"


def rule_row(number, year, category, created, created_by):
    culture_weight, professional_weight, digits, tie_break = FORMULAS[category]
    return {
        "id": f"{ID_PREFIX}rule-{number:04d}",
        "province": PROVINCE,
        "year": year,
        "major_type": category,
        "track_system": TRACK_SYSTEM,
        "culture_weight": culture_weight,
        "professional_weight": professional_weight,
        "culture_full": CULTURE_FULL,
        "professional_full": PROFESSIONAL_FULL,
        "scale_to": SCALE_TO,
        "round_digits": digits,
        "tie_break": tie_break,
        "form_unit": FORM_UNIT,
        "max_entries": MAX_ENTRIES,
        "form_rule": FORM_RULE,
        "create_by": created_by,
        "create_time": created,
        "update_by": "",
        "update_time": created,
    }


def line_of(category, track, batch, year):
    cultural, special = LINES_2026[(category, track)][batch]
    shift_c, shift_s = LINE_SHIFT[year]
    return cultural - shift_c, special - shift_s


class SecondProvince:
    """The second province's rows over the home province's schools (`schools`, with their private
    "_code", "_kind" and "_heat" keys)."""

    def __init__(self, schools, rng, created, created_by):
        self.rng = rng
        self.created = created
        self.created_by = created_by
        self.rules = []
        self.plans = []
        self.history = []
        self.control_lines = []
        self._build_rules()
        self._build_plans(schools)
        self._build_history()
        self._build_control_lines()

    def rule(self, year, category):
        return next(r for r in self.rules if r["year"] == year and r["major_type"] == category)

    def composite(self, year, category, cultural, professional):
        return engine_check.composite_score(cultural, professional, self.rule(year, category))

    # --- rules ------------------------------------------------------------------------------
    def _build_rules(self):
        for year in RULE_YEARS:
            for category in FORMULAS:
                self.rules.append(
                    rule_row(len(self.rules) + 1, year, category, self.created, self.created_by)
                )

    # --- admission plans --------------------------------------------------------------------
    def _batch_for(self, school, category):
        if school["school_nature"] == "民办":
            return "本科"
        roll = self.rng.random()
        if school["_heat"] >= 1.4:
            return "提前批" if roll < 0.6 else "本科"
        if category in ("表演类", "播音与主持类", "舞蹈类"):
            return "提前批" if roll < 0.25 else "本科"
        return "提前批" if roll < 0.1 else "本科"

    def _build_plans(self, schools):
        rng = self.rng
        for school in schools:
            if rng.random() >= SCHOOL_SHARE:
                continue
            offered = OFFERED[school["_kind"]]
            plan_count = rng.randint(10, 22)
            wanted = []
            for category, share in offered.items():
                wanted += [category] * max(1, round(plan_count * share))
            seen = set()
            plans = []
            # A school sets the subjects per group: most of its majors of one track, category
            # and batch share a requirement, a few ask for other subjects.
            usual_requirement = {}
            for category in wanted:
                child, major = rng.choice(MAJORS[category])
                track = "历史类" if rng.random() < HISTORY_TRACK_SHARE else "物理类"
                batch = self._batch_for(school, category)
                if (major[0], track, batch) in seen:
                    continue
                seen.add((major[0], track, batch))
                requirement = self._requirement(track)
                usual = usual_requirement.setdefault((track, category, batch), requirement)
                if rng.random() < 0.8:
                    requirement = usual
                plans.append(self._plan(school, category, child, major, track, batch,
                                        requirement))
            self._group(school, plans)
            self.plans += plans

    def _requirement(self, track):
        requirements = REQUIREMENTS[track]
        return self.rng.choices([r for _, r in requirements],
                                weights=[w for w, _ in requirements])[0]

    def _plan(self, school, category, child, major, track, batch, requirement):
        rng = self.rng
        name, code, popularity, main_subject = major
        cultural_line, special_line = line_of(category, track, batch, "2026")
        private = school["school_nature"] == "民办"
        tuition = rng.choice((18000, 24000, 28000) if private else (6800, 8800, 10800))
        english_min = rng.choice((90, 100, 110)) if rng.random() < 0.06 else 0
        cultural_min = rng.choice((450, 480, 500)) if rng.random() < 0.04 else 0
        limitation = "色盲色弱者不予录取" if category == "美术与设计类" and rng.random() < 0.05 else ""
        if child == "服装表演":
            limitation = "身高要求: 男生180cm以上, 女生170cm以上"
        return {
            "id": "",  # numbered once the school's groups are known
            "school_code": school["_code"],
            "school_name": school["school_name"],
            "major_code": code,
            "major_name": name,
            "major_type": category,
            "major_type_child": child,
            "main_subjects": main_subject,
            "enrollment_code": "",
            "category": track,
            "batch": batch,
            "tuition": f"{tuition}元/年",
            "plan_num": rng.randint(2, 40),
            "detail": "中外合作办学" if school["institution_type"] == "中外合作办学" else "",
            "semester": "4",
            "create_by": self.created_by,
            "create_time": self.created,
            "update_by": "",
            "update_time": self.created,
            "rules_enroll_probability_sx": "综合",
            "rules_enroll_probability": COMPOSITE_RULE,
            "probability_operator": "",
            "cultural_control_line": float(cultural_line),
            "special_control_line": float(special_line),
            "check_master": "",
            "limitation": limitation,
            "professional_score_limitation": 0.0,
            "english_score_limitation": float(english_min),
            "chinese_score_limitation": 0.0,
            "cultural_score_limitation": float(cultural_min),
            "kslx": "校考" if batch == "提前批" else "统考",
            "private_probability_operator": "",
            "private_rules_enroll_probability": COMPOSITE_RULE,
            "state": "0" if rng.random() < 0.005 else "1",
            "exam_province": PROVINCE,
            "subject_requirement": requirement,
            "group_code": "",
            "_heat": school["_heat"] * popularity * math.exp(rng.gauss(0, 0.12)),
        }

    def _group(self, school, plans):
        """A 院校专业组 holds one school's plans of one track, category, batch and subject
        requirement. Its code counts "01", "02", ... over the school's groups, those of 物理类
        first, so that school code and group code name one group. The enrolment code is the
        school code, the group code and the major's place in the group."""
        groups = {}
        for track in TRACKS:
            for plan in plans:
                if plan["category"] != track:
                    continue
                key = (track, plan["major_type"], plan["batch"], plan["subject_requirement"])
                members = groups.setdefault(key, [])
                members.append(plan)
                plan["group_code"] = f"{list(groups).index(key) + 1:02d}"
                plan["enrollment_code"] = (
                    f"{school['_code']}{plan['group_code']}{len(members):02d}")
        for number, plan in enumerate(plans, start=len(self.plans) + 1):
            plan["id"] = f"{ID_PREFIX}plan-{number:05d}"

    # --- enrolment history ------------------------------------------------------------------
    def _history_row(self, plan, year, margin, operator=""):
        """One year of a plan; on the composite scale of that year's rule, unless `operator` names
        the expression the year was ranked by. A margin of None: the line was not published."""
        category, track = plan["major_type"], plan["category"]
        cultural_line, special_line = line_of(category, track, plan["batch"], year)
        digits = self.rule(year, category)["round_digits"]
        if operator:
            control = engine_check.convert_into_score(cultural_line, special_line, operator)
            digits = 1
        else:
            control = self.composite(year, category, cultural_line, special_line)
        admission = 0.0
        if margin is not None:
            admission = engine_check.round_half_away(control + margin, digits)
        enrolled = max(1, plan["plan_num"] + self.rng.randint(-3, 3))
        return {
            "id": f"{ID_PREFIX}hist-{len(self.history) + 1:05d}",
            "school_code": plan["school_code"],
            "school_name": plan["school_name"],
            "institution_code": plan["school_code"],
            "major_code": plan["major_code"],
            "major_name": plan["major_name"],
            "major_type": category,
            "enrollment_code": plan["enrollment_code"],
            "category": track,
            "year": year,
            "enroll_num": enrolled,
            "score_line_difference": round(admission - control, 2) if admission else 0.0,
            "create_by": self.created_by,
            "create_time": self.created,
            "update_by": "",
            "update_time": self.created,
            "sys_org_code": "",
            "detail": "",
            "rules_enroll_probability": COMPOSITE_RULE,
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
            "exam_province": PROVINCE,
        }

    def _margin(self, plan, year):
        """The typical margin of the plan's batch on the composite scale of the year, times its
        heat."""
        typical_c, typical_p = TYPICAL_MARGIN[plan["batch"]]
        culture_weight, professional_weight, _, _ = FORMULAS[plan["major_type"]]
        rule = self.rule(year, plan["major_type"])
        composite = (typical_c * culture_weight * rule["scale_to"] / rule["culture_full"]
                     + typical_p * professional_weight * rule["scale_to"]
                     / rule["professional_full"])
        return plan["_heat"] * composite

    def _build_history(self):
        rng = self.rng
        for plan in self.plans:
            if rng.random() < 0.04:
                continue  # a new major: no history, so the engine gives it 0
            drift = rng.uniform(-0.12, 0.12)
            self.history.append(
                self._history_row(plan, "2025", self._margin(plan, "2025") * (1 + drift))
            )
            roll = rng.random()
            if roll < 0.05:
                continue  # admitted here for the first time in 2025
            if roll < 0.08:
                # ranked by an expression that year: only 2025 counts for the engine
                typical_c, typical_p = TYPICAL_MARGIN[plan["batch"]]
                cultural_w, professional_w = engine_check.operator_weights(OLD_OPERATOR)
                margin = plan["_heat"] * (cultural_w * typical_c + professional_w * typical_p)
                self.history.append(self._history_row(plan, "2024", margin, OLD_OPERATOR))
            elif roll < 0.095:
                # line not published: the engine ignores a row with admission line 0
                self.history.append(self._history_row(plan, "2024", None))
            else:
                self.history.append(
                    self._history_row(plan, "2024", self._margin(plan, "2024") * (1 - drift))
                )
            if rng.random() < 0.85:
                # the third year: kept in the table, outside the engine's two years
                self.history.append(self._history_row(plan, "2023", self._margin(plan, "2023")))

    # --- control lines ----------------------------------------------------------------------
    def _build_control_lines(self):
        for year in LINE_YEARS:
            for (category, track), batches in LINES_2026.items():
                for batch in batches:
                    cultural, special = line_of(category, track, batch, year)
                    self.control_lines.append(
                        {
                            "id": f"{ID_PREFIX}line-{len(self.control_lines) + 1:04d}",
                            "year": year,
                            "professional_category": category,
                            "category": track,
                            "batch": batch,
                            "cultural_score": float(cultural),
                            "special_score": float(special),
                            "create_by": self.created_by,
                            "create_time": self.created,
                            "update_by": "",
                            "update_time": self.created,
                            "exam_province": PROVINCE,
                        }
                    )

    def tables(self):
        """(table, rows) in load order."""
        return [
            ("zq_province_rule", self.rules),
            ("zq_school_major", self.plans),
            ("zq_history_major_enroll", self.history),
            ("zq_history_score_control_line", self.control_lines),
        ]
