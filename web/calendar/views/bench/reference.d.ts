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
declare module "react-big-calendar/lib/addons/dragAndDrop" {
  import type { ComponentType } from "react";
  import type { CalendarProps } from "react-big-calendar";
  export default function withDragAndDrop(calendar: ComponentType<CalendarProps>): ComponentType<CalendarProps & { onEventDrop: () => void; resizable: boolean }>;
}
declare module "react-big-calendar/lib/addons/dragAndDrop/styles.css";
