// The few parts of the reference calendar library the benchmark uses (it ships no types).
declare module "react-big-calendar" {
  import type { ComponentType } from "react";
  export interface ReferenceEvent {
    id: string;
    title: string;
    allDay: boolean;
    start: Date;
    end: Date;
  }
  export interface CalendarProps {
    localizer: unknown;
    events: ReferenceEvent[];
    defaultView: "week" | "month";
    views: ("week" | "month")[];
    defaultDate: Date;
    toolbar: boolean;
    scrollToTime: Date;
  }
  export const Calendar: ComponentType<CalendarProps>;
  export function momentLocalizer(moment: unknown): unknown;
}
declare module "react-big-calendar/lib/css/react-big-calendar.css";
