-- artadvisor database schema.
--
-- Creates a fresh database in one go; loaded by scripts/services on every start of the
-- project-local MariaDB (every statement is idempotent). MariaDB 10.5+ and MySQL 8.0 both take it.
-- The service never creates or alters a table by itself: apply this file to a new database by
-- hand. A database made before (by an older version of this file, or by another system with the
-- same tables) is brought up to date with `artadvisor-admin schema upgrade`, which adds the
-- recommended indexes it lacks and never changes a column; `schema check` reports what is missing.
--
-- Conventions: InnoDB, utf8mb4; ids are VARCHAR(64) (36-character UUIDs, or the decimal text of a
-- 64-bit time-ordered id for scores); integers BIGINT, numbers DOUBLE; date-times are Asia/Shanghai
-- wall time in nullable DATETIME(3), NULL standing for "not set". Column defaults repeat the insert
-- defaults of the records so that rows loaded from outside the service get the same values.

SET NAMES utf8mb4;

-- Accounts of administrators and students; deleted softly (del_flag = 1).
CREATE TABLE IF NOT EXISTS `sys_user` (
  `id`              VARCHAR(64)  NOT NULL,
  `username`        VARCHAR(100) COLLATE utf8mb4_bin NULL,
  `realname`        VARCHAR(100) NULL,
  `password`        VARCHAR(255) NULL,
  `salt`            VARCHAR(45)  NULL,
  `avatar`          VARCHAR(255) NULL,
  `birthday`        DATETIME(3)  NULL,
  `sex`             BIGINT       NULL DEFAULT 0,
  `email`           VARCHAR(255) NULL,
  `phone`           VARCHAR(45)  COLLATE utf8mb4_bin NULL,
  `org_code`        VARCHAR(64)  NULL,
  `status`          BIGINT       NULL DEFAULT 1,
  `del_flag`        BIGINT       NOT NULL DEFAULT 0,
  `third_id`        VARCHAR(100) NULL,
  `third_type`      VARCHAR(100) NULL,
  `activiti_sync`   BIGINT       NULL DEFAULT 0,
  `work_no`         VARCHAR(100) NULL,
  `telephone`       VARCHAR(45)  NULL,
  `create_by`       VARCHAR(64)  NULL,
  `create_time`     DATETIME(3)  NULL,
  `update_by`       VARCHAR(64)  NULL,
  `update_time`     DATETIME(3)  NULL,
  `user_identity`   BIGINT       NULL DEFAULT 0,
  `depart_ids`      TEXT         NULL,
  `client_id`       VARCHAR(64)  NULL,
  `login_tenant_id` BIGINT       NULL DEFAULT 0,
  `bpm_status`      VARCHAR(10)  NULL,
  `wx_open_id`      VARCHAR(100) NULL,
  `dy_open_id`      VARCHAR(100) NULL,
  `ip`              VARCHAR(45)  NULL,
  `show_linediff`   VARCHAR(10)  NULL,
  `program_type`    VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_sys_user_username` (`username`),
  KEY `idx_sys_user_phone` (`phone`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Admission plans: one major at one school; the candidate list of the probability engine.
CREATE TABLE IF NOT EXISTS `zq_school_major` (
  `id`                               VARCHAR(64)  NOT NULL,
  `school_code`                      VARCHAR(64)  NULL,
  `school_name`                      VARCHAR(255) NULL,
  `major_code`                       VARCHAR(64)  NULL,
  `major_name`                       VARCHAR(255) NULL,
  `major_type`                       VARCHAR(64)  NULL,
  `major_type_child`                 VARCHAR(64)  NULL,
  `main_subjects`                    VARCHAR(255) NULL,
  `enrollment_code`                  VARCHAR(64)  NULL,
  `category`                         VARCHAR(64)  NULL,
  `batch`                            VARCHAR(64)  NULL,
  `tuition`                          VARCHAR(255) NULL,
  `plan_num`                         BIGINT       NULL DEFAULT 0,
  `detail`                           TEXT         NULL,
  `semester`                         VARCHAR(64)  NULL,
  `create_by`                        VARCHAR(64)  NULL,
  `create_time`                      DATETIME(3)  NULL,
  `update_by`                        VARCHAR(64)  NULL,
  `update_time`                      DATETIME(3)  NULL,
  `rules_enroll_probability_sx`      VARCHAR(255) NULL,
  `rules_enroll_probability`         VARCHAR(255) NULL,
  `probability_operator`             VARCHAR(255) NULL,
  `cultural_control_line`            DOUBLE       NULL DEFAULT 0,
  `special_control_line`             DOUBLE       NULL DEFAULT 0,
  `check_master`                     VARCHAR(255) NULL,
  `limitation`                       TEXT         NULL,
  `professional_score_limitation`    DOUBLE       NULL DEFAULT 0,
  `english_score_limitation`         DOUBLE       NULL DEFAULT 0,
  `chinese_score_limitation`         DOUBLE       NULL DEFAULT 0,
  `cultural_score_limitation`        DOUBLE       NULL DEFAULT 0,
  `kslx`                             VARCHAR(64)  NULL,
  `private_probability_operator`     VARCHAR(255) NULL,
  `private_rules_enroll_probability` VARCHAR(255) NULL,
  `state`                            VARCHAR(10)  NULL,
  `exam_province`                    VARCHAR(64)  NULL,
  `subject_requirement`              VARCHAR(64)  NULL,
  `group_code`                       VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_school_major_type_category` (`major_type`, `category`),
  KEY `idx_school_major_province_type` (`exam_province`, `major_type`, `category`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Enrolment results of one major at one school in one past year.
-- The history of a save's candidates is looked up by their school codes: one range per code
-- and year, however many other schools, provinces and years the table holds. Major names are
-- left out of that key on purpose: a save's IN lists of codes and names would multiply the
-- ranges (codes x names x years) and cost more than filtering the few rows of each school. A
-- list page asks for its own few (school, major) pairs, one range per pair and year, through the
-- second key.
CREATE TABLE IF NOT EXISTS `zq_history_major_enroll` (
  `id`                          VARCHAR(64)  NOT NULL,
  `school_code`                 VARCHAR(64)  NULL,
  `school_name`                 VARCHAR(255) NULL,
  `institution_code`            VARCHAR(64)  NULL,
  `major_code`                  VARCHAR(64)  NULL,
  `major_name`                  VARCHAR(255) NULL,
  `major_type`                  VARCHAR(64)  NULL,
  `enrollment_code`             VARCHAR(64)  NULL,
  `category`                    VARCHAR(64)  NULL,
  `year`                        VARCHAR(10)  NULL,
  `enroll_num`                  BIGINT       NULL DEFAULT 0,
  `score_line_difference`       DOUBLE       NULL DEFAULT 0,
  `create_by`                   VARCHAR(64)  NULL,
  `create_time`                 DATETIME(3)  NULL,
  `update_by`                   VARCHAR(64)  NULL,
  `update_time`                 DATETIME(3)  NULL,
  `sys_org_code`                VARCHAR(64)  NULL,
  `detail`                      TEXT         NULL,
  `rules_enroll_probability`    VARCHAR(255) NULL,
  `control_line`                DOUBLE       NULL DEFAULT 0,
  `admission_line`              DOUBLE       NULL DEFAULT 0,
  `probability_operator`        VARCHAR(255) NULL,
  `batch`                       VARCHAR(64)  NULL,
  `one_volunteer_admission_num` BIGINT       NULL DEFAULT 0,
  `admission_num`               BIGINT       NULL DEFAULT 0,
  `actual_pitcher_num`          BIGINT       NULL DEFAULT 0,
  `check_master`                VARCHAR(255) NULL,
  `major_type_child`            VARCHAR(64)  NULL,
  `main_subjects`               VARCHAR(255) NULL,
  `tuition`                     VARCHAR(255) NULL,
  `exam_province`               VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_history_type_category_year` (`major_type`, `category`, `year`),
  KEY `idx_history_school_type_year` (`school_code`, `major_type`, `category`, `year`),
  KEY `idx_history_school_major` (`school_code`, `major_name`, `major_type`, `category`, `year`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Province control lines per year, professional category, stream and batch. A save reads one
-- year's lines of its category and stream in batch order: with the batch in the key they come
-- sorted.
CREATE TABLE IF NOT EXISTS `zq_history_score_control_line` (
  `id`                    VARCHAR(64)  NOT NULL,
  `year`                  VARCHAR(10)  NULL,
  `professional_category` VARCHAR(64)  NULL,
  `category`              VARCHAR(64)  NULL,
  `batch`                 VARCHAR(64)  NULL,
  `cultural_score`        DOUBLE       NULL DEFAULT 0,
  `special_score`         DOUBLE       NULL DEFAULT 0,
  `create_by`             VARCHAR(64)  NULL,
  `create_time`           DATETIME(3)  NULL,
  `update_by`             VARCHAR(64)  NULL,
  `update_time`           DATETIME(3)  NULL,
  `exam_province`         VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_control_line_year_category_batch` (`year`, `professional_category`, `category`, `batch`),
  KEY `idx_control_line_province_year` (`exam_province`, `year`, `professional_category`,
                                        `category`, `batch`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One computed row per stored score and candidate major. The recommended list of one score is
-- read by score_id, ordered by probability (descending, NULL last), school, major and enrolment
-- code: the index serves that whole read without a sort (probability is stored descending, as
-- the list reads it), and carries state so that the counts of a score never touch the rows
-- themselves. probability_reason (newer, optional: `artadvisor-admin schema upgrade` adds it to
-- a table made before) says why a probability is not an assessment; empty when it is.
CREATE TABLE IF NOT EXISTS `zq_calculation_major_2025_2` (
  `id`                               VARCHAR(64)  NOT NULL,
  `score_id`                         VARCHAR(64)  NULL,
  `school_code`                      VARCHAR(64)  NULL,
  `major_code`                       VARCHAR(64)  NULL,
  `major_name`                       VARCHAR(255) NULL,
  `enrollment_code`                  VARCHAR(64)  NULL,
  `tuition`                          VARCHAR(255) NULL,
  `detail`                           TEXT         NULL,
  `category`                         VARCHAR(64)  NULL,
  `rules_enroll_probability`         VARCHAR(255) NULL,
  `batch`                            VARCHAR(64)  NULL,
  `student_old_converted_score`      DOUBLE       NULL DEFAULT 0,
  `student_converted_score`          DOUBLE       NULL DEFAULT 0,
  `enroll_probability`               DOUBLE       NULL,
  `probability_operator`             VARCHAR(255) NULL,
  `create_time`                      DATETIME(3)  NULL,
  `major_type`                       VARCHAR(64)  NULL,
  `major_type_child`                 VARCHAR(64)  NULL,
  `plan_num`                         BIGINT       NULL DEFAULT 0,
  `main_subjects`                    VARCHAR(255) NULL,
  `limitation`                       TEXT         NULL,
  `other_score_limitation`           TEXT         NULL,
  `rules_enroll_probability_sx`      VARCHAR(255) NULL,
  `kslx`                             VARCHAR(64)  NULL,
  `private_student_converted_score`  DOUBLE       NULL DEFAULT 0,
  `private_rules_enroll_probability` VARCHAR(255) NULL,
  `private_probability_operator`     VARCHAR(255) NULL,
  `state`                            VARCHAR(10)  NULL,
  `probability_reason`               VARCHAR(32)  NULL,
  `probability_model`                VARCHAR(8)   NULL,
  PRIMARY KEY (`id`),
  KEY `idx_calc_score_rank` (`score_id`, `enroll_probability` DESC, `school_code`, `major_code`,
                             `enrollment_code`, `id`, `state`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Score submissions; state '1' marks a student's active score, '2' a retired one.
CREATE TABLE IF NOT EXISTS `zq_user_score` (
  `id`                             VARCHAR(64)  NOT NULL,
  `type`                           VARCHAR(10)  NULL DEFAULT '1',
  `educational_level`              VARCHAR(10)  NULL DEFAULT '1',
  `professional_category`          VARCHAR(64)  NULL DEFAULT '美术类',
  `subjects`                       VARCHAR(255) NULL,
  `professional_score`             DOUBLE       NULL DEFAULT 0,
  `cultural_score`                 DOUBLE       NULL DEFAULT 0,
  `ranking`                        BIGINT       NULL DEFAULT 0,
  `create_by`                      VARCHAR(64)  NULL,
  `create_time`                    DATETIME(3)  NULL,
  `update_by`                      VARCHAR(64)  NULL,
  `update_time`                    DATETIME(3)  NULL,
  `state`                          VARCHAR(10)  NULL DEFAULT '1',
  `province`                       VARCHAR(64)  NULL DEFAULT '北京',
  `cognitio_polyclinic`            VARCHAR(64)  NULL,
  `batch`                          VARCHAR(64)  NULL,
  `english_score`                  DOUBLE       NULL DEFAULT 0,
  `chinese_score`                  DOUBLE       NULL DEFAULT 0,
  `yybysy`                         DOUBLE       NULL DEFAULT 0,
  `yybyqy`                         DOUBLE       NULL DEFAULT 0,
  `yyjy`                           DOUBLE       NULL DEFAULT 0,
  `xjysdy`                         DOUBLE       NULL DEFAULT 0,
  `xjysby`                         DOUBLE       NULL DEFAULT 0,
  `fzby`                           DOUBLE       NULL DEFAULT 0,
  `professional_category_children` VARCHAR(255) NULL,
  `kbd_num`                        BIGINT       NULL DEFAULT 0,
  `nlq_num`                        BIGINT       NULL DEFAULT 0,
  `kcj_num`                        BIGINT       NULL DEFAULT 0,
  `jwt_num`                        BIGINT       NULL DEFAULT 0,
  `calculation_table_name`         VARCHAR(64)  NULL,
  `composite_score`                DOUBLE       NULL,
  PRIMARY KEY (`id`),
  KEY `idx_user_score_owner_state` (`create_by`, `state`),
  KEY `idx_user_score_owner_time` (`create_by`, `create_time`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Application forms, read by their owner (the form list; the scores a save must keep).
CREATE TABLE IF NOT EXISTS `zq_volunteer` (
  `id`             VARCHAR(64)  NOT NULL,
  `volunteer_name` VARCHAR(255) NULL,
  `score_id`       VARCHAR(64)  NULL,
  `create_type`    VARCHAR(10)  NULL DEFAULT '1',
  `state`          VARCHAR(10)  NULL DEFAULT '0',
  `create_by`      VARCHAR(64)  NULL,
  `create_time`    DATETIME(3)  NULL,
  `update_by`      VARCHAR(64)  NULL,
  `update_time`    DATETIME(3)  NULL,
  `sys_org_code`   VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_volunteer_owner_score` (`create_by`, `score_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Entries of an application form.
CREATE TABLE IF NOT EXISTS `zq_volunteer_record` (
  `id`                      VARCHAR(64)  NOT NULL,
  `volunteer_id`            VARCHAR(64)  NULL,
  `school_code`             VARCHAR(64)  NULL,
  `major_code`              VARCHAR(64)  NULL,
  `enrollment_code`         VARCHAR(64)  NULL,
  `indexs`                  BIGINT       NULL DEFAULT 1,
  `create_by`               VARCHAR(64)  NULL,
  `create_time`             DATETIME(3)  NULL,
  `batch`                   VARCHAR(64)  NULL,
  `enroll_probability`      DOUBLE       NULL DEFAULT 0,
  `student_converted_score` DOUBLE       NULL DEFAULT 0,
  `fctj`                    BIGINT       NULL DEFAULT 0,
  `calculation_major_id`    VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_volunteer_record_volunteer` (`volunteer_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Admission rules of an exam province for one year and art category (newer, optional: the
-- service works without it, with the rules it always had). The track system decides which tracks
-- and subjects a score may name; the weights, full marks, scale and rounding make the composite
-- score (综合分); the form unit, entry limit and form rule shape the application forms.
CREATE TABLE IF NOT EXISTS `zq_province_rule` (
  `id`                  VARCHAR(64)  NOT NULL,
  `province`            VARCHAR(64)  NULL,
  `year`                VARCHAR(10)  NULL,
  `major_type`          VARCHAR(64)  NULL,
  `track_system`        VARCHAR(16)  NULL,
  `culture_weight`      DOUBLE       NULL DEFAULT 0,
  `professional_weight` DOUBLE       NULL DEFAULT 0,
  `culture_full`        DOUBLE       NULL DEFAULT 750,
  `professional_full`   DOUBLE       NULL DEFAULT 0,
  `scale_to`            DOUBLE       NULL DEFAULT 750,
  `round_digits`        BIGINT       NULL DEFAULT 0,
  `tie_break`           VARCHAR(255) NULL,
  `form_unit`           VARCHAR(16)  NULL,
  `max_entries`         BIGINT       NULL DEFAULT 0,
  `form_rule`           VARCHAR(16)  NULL,
  `create_by`           VARCHAR(64)  NULL,
  `create_time`         DATETIME(3)  NULL,
  `update_by`           VARCHAR(64)  NULL,
  `update_time`         DATETIME(3)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_province_rule_key` (`province`, `year`, `major_type`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A province's score-to-rank table (一分一段表) of one year, track (category) and art category
-- (major_type), for one kind of score: how many students had each score and how many had it or
-- more (newer, optional data: without it the engine compares lines, not ranks).
CREATE TABLE IF NOT EXISTS `zq_score_rank` (
  `id`            VARCHAR(64)  NOT NULL,
  `exam_province` VARCHAR(64)  NULL,
  `year`          VARCHAR(10)  NULL,
  `category`      VARCHAR(64)  NULL,
  `major_type`    VARCHAR(64)  NULL,
  `score_kind`    VARCHAR(16)  NULL,
  `score`         DOUBLE       NULL DEFAULT 0,
  `count`         BIGINT       NULL DEFAULT 0,
  `cumulative`    BIGINT       NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `idx_score_rank_key` (`exam_province`, `year`, `category`, `major_type`, `score_kind`,
                            `score`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- How well each probability model's bands came true when a past year was replayed
-- (`artadvisor-admin backtest`): per province, year, model and band, the mean predicted
-- probability, the admitted share and the number of simulated students (newer, optional).
CREATE TABLE IF NOT EXISTS `zq_model_calibration` (
  `id`             VARCHAR(64)  NOT NULL,
  `exam_province`  VARCHAR(64)  NULL,
  `year`           VARCHAR(10)  NULL,
  `model`          VARCHAR(8)   NULL,
  `band`           VARCHAR(16)  NULL,
  `predicted_mean` DOUBLE       NULL DEFAULT 0,
  `observed_rate`  DOUBLE       NULL DEFAULT 0,
  `count`          BIGINT       NULL DEFAULT 0,
  `create_time`    DATETIME(3)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_model_calibration_key` (`exam_province`, `model`, `band`, `year`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Schools; read only through joins.
CREATE TABLE IF NOT EXISTS `zq_school` (
  `id`               VARCHAR(64)  NOT NULL,
  `school_name`      VARCHAR(255) NULL,
  `school_icon`      VARCHAR(512) NULL,
  `province`         VARCHAR(64)  NULL,
  `school_nature`    VARCHAR(64)  NULL,
  `institution_type` VARCHAR(64)  NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Maps the school codes of the admissions tables to schools; several rows may share a code.
CREATE TABLE IF NOT EXISTS `zq_school_child` (
  `id`          VARCHAR(64)  NOT NULL,
  `school_id`   VARCHAR(64)  NULL,
  `school_name` VARCHAR(255) NULL,
  `school_code` VARCHAR(64)  NULL,
  PRIMARY KEY (`id`),
  KEY `idx_school_child_code` (`school_code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Research and teaching facts of a school; only joined on school_id.
CREATE TABLE IF NOT EXISTS `zq_school_research_teaching` (
  `id`        VARCHAR(64) NOT NULL,
  `school_id` VARCHAR(64) NULL,
  PRIMARY KEY (`id`),
  KEY `idx_research_teaching_school` (`school_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
